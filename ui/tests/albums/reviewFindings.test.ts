// The pre-print review's findings on small albums: one rule per row, then the sort, the
// title and the counts line.
import { describe, expect, it } from "vitest";
import { shownSpreads } from "../../src/albums/editor/albumSpreads";
import { reviewCounts, reviewFindings, reviewTitle, type ReviewInput, type ReviewPhoto } from "../../src/albums/editor/reviewFindings";
import type { AlbumRecord, AlbumSpread } from "../../src/service/endpoints/albums";

type Slot = { slot: string; photo_id?: string; crop?: Record<string, number> };
const full = (photo?: string, crop?: Record<string, number>): { layout: string; slots: Slot[] } => ({
  layout: "single_full_bleed",
  slots: [{ slot: "main", photo_id: photo, crop }],
});
const spread = (key: string, left: AlbumSpread["left"], right: AlbumSpread["right"]): AlbumSpread => ({ key, left, right });

const square = (file_name: string, extra: Partial<ReviewPhoto> = {}): ReviewPhoto => ({ file_name, width: 4000, height: 4000, ...extra });
const photos: Record<string, ReviewPhoto> = {
  cv: square("cover.jpg"),
  a: square("a.jpg", { scene: "ceremony" }),
  b: square("b.jpg", { scene: "ceremony" }),
  c: square("c.jpg", { scene: "reception" }),
  d: square("d.jpg", { scene: "reception" }),
  // 3:2, 2990 px wide: a centred square crop keeps 1993 px over 10″ — just under 200 per inch.
  soft: { file_name: "soft.jpg", width: 2990, height: 1993 },
  sharp: { file_name: "sharp.jpg", width: 3000, height: 2000 },
  gutterFace: square("g.jpg", { face_boxes: [{ x: 0.9, y: 0.4, w: 0.08, h: 0.1 }] }),
  clearFace: square("h.jpg", { face_boxes: [{ x: 0.4, y: 0.4, w: 0.1, h: 0.1 }] }),
  topFace: square("t.jpg", { face_boxes: [{ x: 0.4, y: 0.01, w: 0.1, h: 0.1 }] }),
  edgeOfCrop: square("e.jpg", { face_boxes: [{ x: 0.5, y: 0.6, w: 0.02, h: 0.1 }] }),
  hiddenByCrop: square("k.jpg", { face_boxes: [{ x: 0.6, y: 0, w: 0.1, h: 0.05 }] }),
};

function input(spreads: AlbumSpread[], extra: Partial<ReviewInput> & { cover?: string } = {}): ReviewInput {
  const album: AlbumRecord = {
    cover: { layout: "cover_full_bleed", photo_id: extra.cover ?? "cv" },
    spreads,
    album_size: { preset: "10x10", width_in: 10, height_in: 10, orientation: "square" },
  };
  return {
    spreads: shownSpreads(album),
    photos: new Map(Object.entries(photos)),
    page: { width_in: 10, height_in: 10 },
    budget: 20,
    selected: [],
    approval: "pending",
    openComments: 0,
    ...extra,
  };
}

const ab = spread("s1", full("a"), full("b"));
const titles = (i: ReviewInput) => reviewFindings(i).map((f) => `${f.severity}: ${f.title} / ${f.detail}`);

describe("pre-print findings", () => {
  it.each([
    ["a clean album", input([ab]), []],
    ["an empty spread", input([ab, spread("s2", full(), full())]), ["blocker: Pages 4–5 is empty / It will print as blank pages."]],
    [
      "empty frames beside photos",
      input([spread("s1", { layout: "collage_2_horizontal", slots: [{ slot: "left", photo_id: "a" }] }, full())]),
      ["warning: Pages 2–3 has 2 empty frames / Re-layout fits the spread to the photos it has."],
    ],
    [
      "a soft photo under 200 per inch",
      input([spread("s1", full("soft"), full("b"))]),
      ["warning: Low-resolution photo on Pages 2–3 / soft.jpg may print soft at this size."],
    ],
    ["exactly 200 per inch is fine", input([spread("s1", full("sharp"), full("b"))]), []],
    [
      "a face at the fold",
      input([spread("s1", full("gutterFace"), full("b"))]),
      ["warning: A face sits in the binding gutter on Pages 2–3 / It may disappear into the fold."],
    ],
    ["a face clear of fold and trim", input([spread("s1", full("clearFace"), full("b"))]), []],
    [
      "a face at the top trim",
      input([spread("s1", full("a"), full("topFace"))]),
      ["warning: A face is close to the trim on Pages 2–3 / It may be cut off when the book is trimmed."],
    ],
    // The recorded crop shows the photo's lower right quarter: its left edge lands at the page's outer edge.
    [
      "a face pushed to the trim by the crop",
      input([spread("s1", full("edgeOfCrop", { x: 0.5, y: 0.5, w: 0.5, h: 0.5 }), full("b"))]),
      ["warning: A face is close to the trim on Pages 2–3 / It may be cut off when the book is trimmed."],
    ],
    ["a face the crop leaves out", input([spread("s1", full("hiddenByCrop", { x: 0, y: 0.5, w: 0.5, h: 0.5 }), full("b"))]), []],
    [
      "the cover has no fold, only a trim",
      input([ab], { cover: "gutterFace" }),
      ["warning: A face is close to the trim on Cover / It may be cut off when the book is trimmed."],
    ],
    ["a photo placed twice", input([ab, spread("s2", full("c"), full("a"))]), ["warning: a.jpg appears twice / Also on Pages 4–5."]],
    [
      "a scene that comes back",
      input([ab, spread("s2", full("c"), full("d")), spread("s3", full("b"), full("b"))]),
      ["warning: b.jpg appears twice / Also on Pages 6–7.", "info: ceremony comes back on Pages 6–7 / After reception — check the story order."],
    ],
    [
      "over the page budget",
      input([ab, spread("s2", full("c"), full("d"))], { budget: 2 }),
      ["warning: 4 pages — over the 2-page budget / Extra pages usually cost extra at the lab."],
    ],
    [
      "one unplaced selected photo",
      input([ab], { selected: ["a", "b", "z"] }),
      ["info: 1 selected photo isn't in the album / Filter the tray by Unused to see them."],
    ],
    ["several unplaced", input([ab], { selected: ["y", "z"] }), ["info: 2 selected photos aren't in the album / Filter the tray by Unused to see them."]],
    [
      "changes requested",
      input([ab], { approval: "changes_requested" }),
      ["warning: Your client asked for changes / Open Feedback to see what they asked for."],
    ],
    ["one open comment", input([ab], { openComments: 1 }), ["warning: 1 client comment is still open / Mark them done in Feedback once they're handled."]],
    ["open comments", input([ab], { openComments: 3 }), ["warning: 3 client comments are still open / Mark them done in Feedback once they're handled."]],
  ])("%s", (_, i, expected) => {
    expect(titles(i)).toEqual(expected);
  });

  it("sorts blockers, then warnings, then notes, and titles the dialog by the worst", () => {
    const i = input([ab, spread("s2", full(), full())], { selected: ["z"], openComments: 2 });
    const f = reviewFindings(i);
    expect(f.map((x) => x.severity)).toEqual(["blocker", "warning", "info"]);
    expect(reviewTitle(f)).toBe("Fix these before it ships");
    expect(reviewCounts(f)).toBe("1 to fix · 1 to check · 1 FYI");
    expect(reviewTitle(f.slice(1))).toBe("Quick check before it ships");
    expect(reviewTitle([])).toBe("Album looks ready");
    expect(reviewCounts([])).toBe("0 to fix · 0 to check · 0 FYI");
  });
});
