// Capacity of a page count, the refusal texts, and the hidden-photos summary.
import { describe, expect, it } from "vitest";
import { hiddenSummary, pagesForPhotos, photosForPages, selectionRefusal } from "../../src/albums/screens/capacity";
import { nextWait } from "../../src/albums/screens/backoff";
import type { PickerPhoto } from "../../src/service/endpoints/albums";

describe("capacity", () => {
  it.each([
    [1, 21],
    [2, 21],
    [3, 21],
    [4, 21],
    [5, 41],
    [20, 181],
    [21, 201],
  ])("%i pages hold %i photos", (pages, photos) => expect(photosForPages(pages)).toBe(photos));

  it.each([
    [1, 2],
    [21, 2],
    [22, 5],
    [181, 19],
    [182, 21],
    [201, 21],
    [5000, 200],
  ])("%i photos need %i pages", (photos, pages) => expect(pagesForPhotos(photos)).toBe(pages));

  it.each([
    [{ selected: 201, pages: 40 }, "Album generation supports up to 200 photos — you selected 201. Deselect some photos and try again."],
    [{ selected: 200, pages: 40 }, null],
    [{ selected: 31, pages: 20, photoCount: 30 }, "This album holds 30 photos — you selected 31. Deselect some photos and try again."],
    [{ selected: 30, pages: 4, photoCount: 30 }, "30 photos don't fit in 4 pages. Use at least 5 pages."],
    [{ selected: 30, pages: 5, photoCount: 30 }, null],
  ])("%o → %s", (check, text) => expect(selectionRefusal(check)).toBe(text));
});

describe("hidden summary", () => {
  const photo = (id: string, extra: Partial<PickerPhoto> = {}): PickerPhoto => ({
    photo_id: id,
    file_name: `${id}.jpg`,
    storage_key: id,
    file_type: "edited",
    ...extra,
  });

  it.each([
    [[photo("a"), photo("b")], null],
    [[photo("a", { album_worthy: false, cull_reason: "blurry" })], "1 hidden · top: Blurry (1)"],
    [
      [
        photo("a", { album_worthy: false, cull_reason: "blurry" }),
        photo("b", { album_worthy: false, cull_reason: "eyes_closed" }),
        photo("c", { album_worthy: false, cull_reason: "eyes_closed", duplicate_cluster_id: "k1" }),
        photo("d", { duplicate_cluster_id: "k1" }),
      ],
      "3 hidden · top: Eyes closed (2) · 1 similar group",
    ],
    [
      [
        photo("a", { album_worthy: false, cull_reason: "odd_light", duplicate_cluster_id: "k1" }),
        photo("b", { album_worthy: false, duplicate_cluster_id: "k2" }),
        photo("c", { album_worthy: false }),
      ],
      "3 hidden · top: Hidden (2) · 2 similar groups",
    ],
    [[photo("a", { album_worthy: false, cull_reason: "odd_light" })], "1 hidden · top: odd light (1)"],
  ])("summary %#", (photos, text) => expect(hiddenSummary(photos)).toBe(text));
});

describe("back-off", () => {
  it("waits 800 ms, then ×1.5 rounded, never over 2.5 s", () => {
    const waits = [800];
    for (let last = 800; waits.length < 6;) waits.push((last = nextWait(last)));
    expect(waits).toEqual([800, 1200, 1800, 2500, 2500, 2500]);
  });
});
