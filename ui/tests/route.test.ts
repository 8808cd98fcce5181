import { describe, expect, it } from "vitest";
import { parseRoute } from "../src/shell/route";

describe("window route from the address fragment", () => {
  it.each([
    ["", "main"],
    ["#/", "main"],
    ["#/album-editor?sessionId=s1", "album-editor"],
    ["#/album-editor", "main"],
    ["#/cover-editor?selectionId=g1&storageKey=k.jpg", "cover-editor"],
    ["#/cover-editor?selectionId=g1&streamUid=v1", "cover-editor"],
    ["#/cover-editor?selectionId=g1", "main"],
    ["#/cover-editor?storageKey=k", "main"],
  ])("%s → %s", (hash, kind) => {
    expect(parseRoute(hash).kind).toBe(kind);
  });

  it("fills the cover editor's defaults and clamps its numbers", () => {
    const r = parseRoute("#/cover-editor?selectionId=g1&storageKey=k&focalX=1.7&focalY=-2&photoCount=-4&startSeconds=-1&isVideo=1");
    expect(r).toEqual({
      kind: "cover-editor",
      params: expect.objectContaining({
        focalX: 1,
        focalY: 0,
        photoCount: 0,
        startSeconds: 0,
        isVideo: true,
        studioName: "Studio",
        eventTitle: "Album",
        themeBg: "#FFFFFF",
        themeText: "#1A1A1A",
        themeAccent: "#0C5F47",
        coverTemplate: "classic",
        font: "classic",
      }),
    });
    const d = parseRoute("#/cover-editor?selectionId=g1&storageKey=k&focalX=abc&photoCount=12.9");
    expect(d.kind === "cover-editor" && [d.params.focalX, d.params.focalY, d.params.photoCount]).toEqual([0.5, 0.5, 12]);
  });
});
