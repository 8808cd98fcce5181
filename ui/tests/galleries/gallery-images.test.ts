import { beforeEach, describe, expect, it } from "vitest";
import { configureSettings } from "../../src/service/settings";
import type { GalleryFile } from "../../src/service/endpoints/galleries";
import { SIZES, fileImageUrl, finalPreviewUrl, videoPlaybackUrl } from "../../src/service/galleryImages";

const IMG = "https://img.test";
const VID = "https://video.test";
const resized = (w: number, q: number, absolute: string) => `${IMG}/cdn-cgi/image/width=${w},quality=${q},format=auto/${absolute}`;

beforeEach(() => configureSettings({ imageHostUrl: IMG, videoUrl: VID }));

const file = (over: Partial<GalleryFile>): GalleryFile => ({ file_id: "f", file_name: "a.jpg", storage_key: "s/a.jpg", ...over });

describe("image addresses", () => {
  it.each<[string, Partial<GalleryFile>, keyof typeof SIZES, string | null]>([
    ["a photo in the grid", {}, "grid", resized(800, 85, `${IMG}/s/a.jpg`)],
    ["a photo in the large view", {}, "large", resized(1600, 90, `${IMG}/s/a.jpg`)],
    ["a photo at the small size", {}, "small", resized(300, 85, `${IMG}/s/a.jpg`)],
    ["a key with a leading slash", { storage_key: "/s/a.jpg" }, "grid", resized(800, 85, `${IMG}/s/a.jpg`)],
    ["a full address passes through", { storage_key: "https://cdn.test/x.jpg" }, "grid", resized(800, 85, "https://cdn.test/x.jpg")],
    ["renditions: the thumb up to 800", { renditions_version: 1 }, "grid", `${IMG}/s/a.jpg.r-thumb.jpg`],
    ["renditions: the thumb for the small size", { renditions_version: 1 }, "small", `${IMG}/s/a.jpg.r-thumb.jpg`],
    ["renditions: the display rendition above 800", { renditions_version: 1 }, "large", `${IMG}/s/a.jpg.r-display.jpg`],
    ["another renditions version is resized", { renditions_version: 2 }, "grid", resized(800, 85, `${IMG}/s/a.jpg`)],
    [
      "a RAW file shows its proof",
      { file_name: "IMG_1.CR3", storage_key: "s/IMG_1.CR3", proof_storage_key: "s/IMG_1.jpg" },
      "grid",
      resized(800, 85, `${IMG}/s/IMG_1.jpg`),
    ],
    ["a RAW file without a proof is resized itself", { file_name: "d.dng", storage_key: "s/d.dng" }, "grid", resized(800, 85, `${IMG}/s/d.dng`)],
    ["an AVIF file is shown unresized", { file_name: "p.avif", storage_key: "s/p.avif" }, "grid", `${IMG}/s/p.avif`],
    ["an empty key has no address", { storage_key: "" }, "grid", null],
    [
      "a video's poster is resized",
      { file_name: "v.mp4", media_type: "video", poster_storage_key: "p/v.jpg", stream_uid: "u1" },
      "grid",
      resized(800, 85, `${IMG}/p/v.jpg`),
    ],
    ["a video without a poster: the frame at 1 s", { file_name: "v.mov", stream_uid: "u1" }, "grid", `${VID}/u1/thumbnails/thumbnail.jpg?time=1s`],
    ["a video's cover second", { media_type: "video", stream_uid: "u1", cover_start_seconds: 12.5 }, "grid", `${VID}/u1/thumbnails/thumbnail.jpg?time=12.5s`],
    ["a cover second below 0 is 0", { media_type: "video", stream_uid: "u1", cover_start_seconds: -3 }, "grid", `${VID}/u1/thumbnails/thumbnail.jpg?time=0s`],
    ["a video without a poster or stream", { media_type: "video" }, "grid", null],
    ["media_type wins over the name", { file_name: "clip.mp4", media_type: "image" }, "grid", resized(800, 85, `${IMG}/s/a.jpg`)],
  ])("%s", (_, over, size, expected) => {
    expect(fileImageUrl(file(over), SIZES[size])).toBe(expected);
  });

  it.each<[string, Partial<GalleryFile>, string]>([
    ["its export at 1200 and 88", { export_storage_key: "e/a.jpg" }, resized(1200, 88, `${IMG}/e/a.jpg`)],
    ["the storage key when there is no export", {}, resized(1200, 88, `${IMG}/s/a.jpg`)],
    ["the display rendition of the export", { export_storage_key: "e/a.jpg", renditions_version: 1 }, `${IMG}/e/a.jpg.r-display.jpg`],
  ])("a final's preview uses %s", (_, over, expected) => {
    expect(finalPreviewUrl(file(over))).toBe(expected);
  });

  it.each<[Partial<GalleryFile>, string | null]>([
    [{ stream_mp4_url: "https://v.test/a.mp4" }, "https://v.test/a.mp4"],
    [{ stream_mp4_url: "https://v.test/a.mp4", stream_mp4_ready: true }, "https://v.test/a.mp4"],
    [{ stream_mp4_url: "https://v.test/a.mp4", stream_mp4_ready: false }, null],
  ])("video playback %o", (over, expected) => {
    expect(videoPlaybackUrl(file(over))).toBe(expected);
  });
});
