import { describe, expect, it } from "vitest";
import { faceInGutter, faceOverflow } from "../../src/albums/layout/faces";
import { importance, isDetail, isPortrait, photoAspect, storyOrder, type LayoutPhoto } from "../../src/albums/layout/photoTraits";

describe("photo shape", () => {
  it.each([
    ["width and height", { width: 4000, height: 3000, aspect_ratio: 0.5, orientation: "portrait" }, 4 / 3, false],
    ["aspect ratio when a side is missing", { width: 4000, aspect_ratio: 0.8 }, 0.8, true],
    ["a zero height falls through", { width: 4000, height: 0, orientation: "square" }, 1, false],
    ["portrait orientation", { orientation: "portrait" }, 2 / 3, true],
    ["square orientation", { orientation: "square" }, 1, false],
    ["nothing known", {}, 1.5, false],
    ["just below the portrait line", { aspect_ratio: 0.949 }, 0.949, true],
    ["on the line", { aspect_ratio: 0.95 }, 0.95, false],
  ])("%s", (_, photo: LayoutPhoto, aspect, portrait) => {
    expect(photoAspect(photo)).toBeCloseTo(aspect, 12);
    expect(isPortrait(photo)).toBe(portrait);
  });

  it("treats no photo as a 3:2 landscape", () => {
    expect(photoAspect(undefined)).toBe(1.5);
    expect(isPortrait(undefined)).toBe(false);
  });
});

describe("importance", () => {
  it.each([
    ["a hero, even a detail shot", { hero: true, story_rank: 0, shot_type: "detail" }, 1, true],
    ["defaults", {}, 0.1 + 0.25 + 0.14, false],
    ["capped", { story_rank: 100, emotion_score: 100 }, 0.95, false],
    ["a detail is halved", { shot_type: "detail", story_rank: 80, emotion_score: 60 }, (0.1 + 0.4 + 0.21) / 2, true],
    ["a close-up without faces is a detail", { shot_type: "closeup", story_rank: 80, emotion_score: 60 }, (0.1 + 0.4 + 0.21) / 2, true],
    ["a close-up with a face is not", { shot_type: "closeup", face_count: 1, story_rank: 80, emotion_score: 60 }, 0.71, false],
    ["a face box counts as a face", { shot_type: "closeup", primary_face_box: { x: 0, y: 0, w: 0.1, h: 0.1 } }, 0.49, false],
    ["zero scores are scores", { story_rank: 0, emotion_score: 0 }, 0.1, false],
  ])("%s", (_, photo: LayoutPhoto, value, detail) => {
    expect(importance(photo)).toBeCloseTo(value, 12);
    expect(isDetail(photo)).toBe(detail);
  });
});

describe("story order", () => {
  const photos = new Map<string, LayoutPhoto>([
    ["t2", { captured_at: "2026-06-01T14:00:00Z", sequence: 1 }],
    ["t1", { captured_at: "2026-06-01T12:00:00Z", sequence: 9 }],
    ["t1b", { captured_at: "2026-06-01T12:00:00Z", sequence: 3 }],
    ["s5", { sequence: 5 }],
    ["s2", { sequence: 2 }],
    ["bad", { captured_at: "not a time", sequence: 1 }],
    ["n1", {}],
    ["n2", {}],
  ]);
  it.each([
    ["capture time first", ["t2", "t1"], ["t2", "t1"], ["t1", "t2"]],
    ["equal times fall back to sequence", ["t1", "t1b"], ["t1", "t1b"], ["t1b", "t1"]],
    ["sequence without times", ["s5", "s2"], ["s5", "s2"], ["s2", "s5"]],
    ["an unreadable time counts as none", ["bad", "s2"], ["s2", "bad"], ["bad", "s2"]],
    ["album position last", ["n1", "n2"], ["n2", "n1"], ["n2", "n1"]],
    ["repeats dropped", ["n1", "n2", "n1"], ["n1", "n2"], ["n1", "n2"]],
    ["photos outside the album list follow it", ["n1", "x", "n2"], ["n2"], ["n2", "n1", "x"]],
  ])("%s", (_, ids, albumOrder, expected) => {
    expect(storyOrder(ids, photos, albumOrder)).toEqual(expected);
  });
});

describe("faces in frames", () => {
  const landscape = (boxes: Partial<LayoutPhoto>) => ({ width: 3000, height: 2000, ...boxes });
  const face = (x: number, y: number, w: number, h: number) => ({ x, y, w, h });

  it.each([
    ["no faces", landscape({}), 0.5, 0],
    ["face fits a wide slot", landscape({ face_boxes: [face(0.1, 0.2, 0.5, 0.3)] }), 3, 0],
    ["face wider than a tall slot's window", landscape({ face_boxes: [face(0.1, 0.2, 0.5, 0.3)] }), 0.5, (0.5 - 1 / 3) / 0.5],
    ["the union of all boxes", landscape({ face_boxes: [face(0.1, 0.2, 0.1, 0.1), face(0.5, 0.2, 0.1, 0.2)] }), 0.5, (0.5 - 1 / 3) / 0.5],
    ["the primary box without a list", landscape({ primary_face_box: face(0, 0, 0.2, 0.9) }), 3, (0.9 - 0.5) / 0.9],
    ["both axes add up", { width: 1000, height: 1000, face_boxes: [face(0, 0, 0.8, 0.8)] }, 1, 0],
    ["a zero-size box cuts nothing", landscape({ face_boxes: [face(0.5, 0.5, 0, 0)] }), 0.2, 0],
  ])("overflow: %s", (_, photo: LayoutPhoto, slotAspect, overflow) => {
    expect(faceOverflow(photo, slotAspect)).toBeCloseTo(overflow, 12);
  });

  it.each([
    ["a centred face on a 3:2 photo", landscape({ face_boxes: [face(0.45, 0.3, 0.1, 0.1)] }), 3, true],
    ["a face at the side", landscape({ face_boxes: [face(0.1, 0.3, 0.1, 0.1)] }), 3, false],
    ["window centred on a face near the edge of a wide photo", { aspect_ratio: 4, face_boxes: [face(0.7, 0.3, 0.1, 0.2)] }, 2, true],
    ["window held inside the photo", { aspect_ratio: 4, face_boxes: [face(0.9, 0.3, 0.08, 0.2)] }, 2, false],
    ["only one of two faces needs to be on the fold", landscape({ face_boxes: [face(0.05, 0.3, 0.1, 0.1), face(0.5, 0.3, 0.1, 0.1)] }), 3, true],
    ["no faces", landscape({}), 3, false],
  ])("gutter: %s", (_, photo: LayoutPhoto, spreadAspect, onFold) => {
    expect(faceInGutter(photo, spreadAspect)).toBe(onFold);
  });
});
