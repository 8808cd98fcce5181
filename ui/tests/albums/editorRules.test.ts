// The album window's rules as tables: comment placement, the publish signature, the
// generation report and its seen list, the quality watch, version names and the itinerary edits.
import { beforeEach, describe, expect, it } from "vitest";
import { shownSpreads, spreadRange } from "../../src/albums/editor/albumSpreads";
import { commentSpreadId, openCommentCounts } from "../../src/albums/editor/commentPlacement";
import { generationReport, markReportSeen, reportSeen, withSeen } from "../../src/albums/editor/generationReport";
import { knownRole, mergeWithNext, retitle, ROLE_LABELS, setRole } from "../../src/albums/editor/itineraryLabels";
import { hasUnpublishedChanges, publishSignature } from "../../src/albums/editor/publishSignature";
import { adoptImprovement, awaitsQualityPass, qualityStep } from "../../src/albums/editor/qualityWatch";
import { versionName } from "../../src/albums/editor/versionName";
import type { AlbumRecord, AlbumSpread, ProofingComment } from "../../src/service/endpoints/albums";

const page = (layout: string, photos: (string | undefined)[], slots = ["main"]) => ({
  layout,
  slots: slots.map((slot, i) => ({ slot, photo_id: photos[i] })),
});

const spread = (key: string, left: (string | undefined)[], right: (string | undefined)[], extra: Partial<AlbumSpread> = {}): AlbumSpread => ({
  key,
  left: page("single_full_bleed", left),
  right: page("single_full_bleed", right),
  ...extra,
});

const album = (extra: Partial<AlbumRecord> = {}): AlbumRecord => ({
  cover: { layout: "cover_full_bleed", photo_id: "c" },
  spreads: [spread("s1", ["a"], ["b"]), spread("s2", ["d"], ["e"]), spread("s3", ["f"], ["g"])],
  back_cover: { layout: "cover_full_bleed" },
  album_size: { preset: "10x10", width_in: 10, height_in: 10, orientation: "square" },
  page_budget: { max_pages: 6, used_pages: 6 },
  ...extra,
});

describe("comment placement", () => {
  const spreads = shownSpreads(album());
  it.each([
    ["index -1 is the front cover", { spread_index: -1, spread_key: "s2" }, "cover"],
    ["key cover is the front cover", { spread_index: 2, spread_key: "cover" }, "cover"],
    ["a known key wins over the index", { spread_index: 0, spread_key: "s3" }, "s3"],
    ["an unknown key falls back to the n-th spread", { spread_index: 1, spread_key: "gone" }, "s2"],
    ["no key: the n-th non-cover spread, from 0", { spread_index: 0 }, "s1"],
    ["an index past the end places nowhere", { spread_index: 7 }, null],
  ] as const)("%s", (_, comment, expected) => {
    expect(commentSpreadId(comment, spreads)).toBe(expected);
  });

  it("counts only open comments per spread", () => {
    const c = (id: string, status: ProofingComment["status"], spread_index: number, spread_key?: string): ProofingComment => ({
      id,
      status,
      spread_index,
      spread_key,
    });
    const counts = openCommentCounts(
      [c("1", "open", -1), c("2", "open", 0, "s1"), c("3", "resolved", 0, "s1"), c("4", "open", 5, "s1"), c("5", "open", 9)],
      spreads,
    );
    expect(Object.fromEntries(counts)).toEqual({ cover: 1, s1: 2 });
  });
});

describe("page ranges", () => {
  it.each([
    [{ page_numbers: [6, 7] as [number, number] }, 1, "Pages 6–7"],
    [{}, 3, "Pages 6–7"],
    [{}, 0, "Pages 2–3"],
  ])("%j as spread %d reads %s", (s, n, expected) => expect(spreadRange(s, n)).toBe(expected));

  it("lists front cover, spreads and back cover in order", () => {
    expect(shownSpreads(album()).map((s) => [s.id, s.range])).toEqual([
      ["cover", "Cover"],
      ["s1", "Pages 2–3"],
      ["s2", "Pages 4–5"],
      ["s3", "Pages 6–7"],
      ["back-cover", "Back cover"],
    ]);
  });
});

describe("publish signature and the unpublished-changes flag", () => {
  it("changes with what the client sees and not with other fields", () => {
    const base = publishSignature(album());
    expect(publishSignature(album({ title: "Other", generated_at: "x", quality_status: "improved" }))).toBe(base);
    for (const change of [{ spacing_in: 0.25 }, { spine_gap_in: 0.1 }, { spine_width_in: 1 }, { spreads: [] }, { back_cover: { layout: "cover_matted" } }]) {
      expect(publishSignature(album(change)), JSON.stringify(change)).not.toBe(base);
    }
  });

  it.each([
    ["not published", { published: false, has_unpublished_changes: true }, "a", "b", false],
    ["same signature", { published: true, has_unpublished_changes: true }, "a", "a", false],
    ["changed since publishing", { published: true, has_unpublished_changes: false }, "b", "a", true],
    ["no published signature yet: the service says", { published: true, has_unpublished_changes: true }, "a", null, true],
    ["no published signature, service says none", { published: true }, "a", null, false],
  ] as const)("%s", (_, status, current, published, expected) => {
    expect(hasUnpublishedChanges(status, current, published)).toBe(expected);
  });
});

describe("fresh-generation report", () => {
  beforeEach(() => localStorage.clear());
  it.each([
    ["on budget, all pages filled", album(), null],
    ["3 pages short is no report", album({ page_budget: { max_pages: 9, used_pages: 6 } }), null],
    ["4 pages short", album({ page_budget: { max_pages: 10, used_pages: 6 } }), { key: "a1|6|10|", headline: "Your album came out at 6 pages, not 10" }],
    [
      "an empty page",
      album({ spreads: [spread("s1", ["a"], [undefined]), spread("s2", ["d"], ["e"]), spread("s3", [undefined], [undefined])] }),
      { key: "a1|6|6|1r.3l.3r", headline: "Your album came out at 6 pages, 3 of them empty" },
    ],
    [
      "a panorama fills both of its pages",
      album({
        spreads: [{ key: "p", left: page("panorama_spread", ["a"]), right: page("panorama_spread", ["a"]) }],
        page_budget: { max_pages: 2, used_pages: 2 },
      }),
      null,
    ],
  ])("%s", (_, a, expected) => {
    const r = generationReport("a1", shownSpreads(a), a.page_budget?.max_pages, ["a", "b", "z"]);
    expect(r && { key: r.key, headline: r.headline }).toEqual(expected);
  });

  it("counts the selected photos placed and unplaced", () => {
    const r = generationReport("a1", shownSpreads(album({ page_budget: { max_pages: 20, used_pages: 6 } })), 20, ["a", "b", "z", "y"]);
    expect(r && [r.placed, r.unplaced]).toEqual([2, 2]);
  });

  it("remembers the last 51 reports seen, oldest dropped, a repeat moved to the end", () => {
    const keys = Array.from({ length: 51 }, (_, i) => `k${i}`);
    expect(withSeen(keys, "new")).toEqual([...keys.slice(1), "new"]);
    expect(withSeen(["a", "b", "c"], "a")).toEqual(["b", "c", "a"]);
    for (const k of keys) markReportSeen(k);
    markReportSeen("k51");
    expect(reportSeen("k0")).toBe(false);
    expect(reportSeen("k1")).toBe(true);
    expect(JSON.parse(localStorage.getItem("pelgo.albumGenerationReportsSeen") ?? "[]")).toHaveLength(51);
  });

  it("reads a damaged seen list as empty", () => {
    localStorage.setItem("pelgo.albumGenerationReportsSeen", "{not json");
    expect(reportSeen("x")).toBe(false);
    markReportSeen("x");
    expect(reportSeen("x")).toBe(true);
  });
});

describe("quality watch", () => {
  const draft = (a: Partial<AlbumRecord>) => ({ album: { generated_at: "g1", ...a }, photos: [] });
  const better: AlbumRecord = { generated_at: "g1", spreads: [spread("n1", ["x"], ["y"])] };
  it.each([
    ["no draft yet", null, { kind: "retry" }],
    ["another generation", draft({ generated_at: "g2", quality_status: "improved" }), { kind: "stop" }],
    ["still pending", draft({ quality_status: "pending" }), { kind: "retry" }],
    ["no status at all", draft({}), { kind: "retry" }],
    ["settled without change", draft({ quality_status: "kept", layout_final: true }), { kind: "final", status: "kept" }],
    ["layout final while the status still says pending", draft({ quality_status: "pending", layout_final: true }), { kind: "final", status: "pending" }],
    ["improved with an offered album", draft({ quality_status: "improved", improved_album: better }), { kind: "improved", album: better, usedImproved: true }],
    [
      "improved in place",
      draft({ quality_status: "improved", spreads: [] }),
      { kind: "improved", album: { generated_at: "g1", quality_status: "improved", spreads: [] }, usedImproved: false },
    ],
  ] as const)("%s", (_, d, expected) => {
    expect(qualityStep("g1", d)).toEqual(expected);
  });

  it.each([
    [undefined, true],
    ["pending", true],
    ["improved", false],
    ["kept", false],
  ] as const)("status %s awaits the pass: %s", (status, expected) => {
    expect(awaitsQualityPass({ quality_status: status })).toBe(expected);
  });

  it("adopts the improvement with the user's spacing and title, settled, with no further offer", () => {
    const current: AlbumRecord = { title: "Ada & Tunde", spacing_in: 0.25, spine_gap_in: 0.1, generated_at: "g1", quality_status: "pending" };
    const adopted = adoptImprovement(current, { ...better, title: "x", spacing_in: 0, improved_album: better, quality_status: "improved" });
    expect(adopted).toEqual({
      ...better,
      title: "Ada & Tunde",
      spacing: undefined,
      spacing_in: 0.25,
      spine_gap_in: 0.1,
      spine_width_in: undefined,
      generated_at: "g1",
      quality_status: "improved",
      layout_final: true,
    });
  });
});

describe("version names", () => {
  it.each([
    [{ label: "Before the parents' spread", reason: "manual" }, "Before the parents' spread"],
    [{ label: "  ", reason: "before_regenerate" }, "Before regenerate"],
    [{ reason: "before_restore" }, "Before restoring a version"],
    [{ reason: "manual" }, "Saved version"],
    [{}, "Saved version"],
  ] as const)("%j", (v, expected) => expect(versionName(v)).toBe(expected));
});

describe("itinerary edits", () => {
  const it0 = {
    items: [
      { kind: "entrance" as const, title: "Parents", role: "parents_of_bride", photo_ids: ["a", "b"] },
      { kind: "entrance" as const, title: "More parents", role: "other", photo_ids: ["b", "c"] },
      { kind: "program" as const, title: "Cake", photo_ids: ["d"] },
    ],
    source: "ai",
  };
  it("marks every edit as the user's and merges photos without repeats", () => {
    expect(retitle(it0, 2, "Cake cutting")).toEqual({ items: [it0.items[0], it0.items[1], { ...it0.items[2], title: "Cake cutting" }], source: "edited" });
    expect(setRole(it0, 1, "friends")).toMatchObject({ items: [it0.items[0], { role: "friends", role_confidence: 1 }, it0.items[2]], source: "edited" });
    expect(mergeWithNext(it0, 0)).toEqual({ items: [{ ...it0.items[0], photo_ids: ["a", "b", "c"] }, it0.items[2]], source: "edited" });
    expect(mergeWithNext(it0, 2)).toBe(it0);
  });

  it.each([
    ["mother_of_groom", "mother_of_groom"],
    ["couple", "couple"],
    ["unknown_role", "other"],
    [undefined, "other"],
  ] as const)("role %s is offered as %s", (role, shown) => expect(knownRole(role)).toBe(shown));

  it("labels every role as the list says, the plain entrance last", () => {
    expect(new Map(ROLE_LABELS).get("mother_of_groom")).toBe("Mother of the groom");
    expect(ROLE_LABELS.at(-1)).toEqual(["other", "Entrance"]);
  });
});
