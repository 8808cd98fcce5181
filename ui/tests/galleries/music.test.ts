import { describe, expect, it } from "vitest";
import { audioContentType, chooseAudioFile, TOO_LARGE } from "../../src/galleries/music/audioFiles";
import { savedTimes, trackLabel } from "../../src/galleries/music/trackTimes";
import { searchKey } from "../../src/galleries/music/useMusicSearch";
import { installFakeHost } from "../support/fakeHost";

describe("gallery music choices", () => {
  it.each([
    ["the whole track", { start: 0, end: 36 }, 36, { music_start_seconds: null, music_end_seconds: null }],
    ["a later start", { start: 5, end: 36 }, 36, { music_start_seconds: 5, music_end_seconds: null }],
    ["an earlier end", { start: 0, end: 20 }, 36, { music_start_seconds: null, music_end_seconds: 20 }],
    ["both", { start: 5, end: 20 }, 36, { music_start_seconds: 5, music_end_seconds: 20 }],
  ])("keeps only times that change playback: %s", (_what, range, duration, saved) => {
    expect(savedTimes(range, duration)).toEqual(saved);
  });

  it("searches from two characters on, by the trimmed text", () => {
    expect(searchKey("g1", " a ")).toBeNull();
    expect(searchKey("g1", " Calm ")).toBe(searchKey("g1", "calm"));
  });

  it("names tracks by artist and title, and uploads by extension", () => {
    expect(trackLabel({ name: "First Dance", artistName: "Ada Lumen" })).toBe("Ada Lumen — First Dance");
    expect(trackLabel({ name: "vows.ogg", artistName: "" })).toBe("vows.ogg");
    expect(["a.MP3", "b.m4a", "c.aac", "d.wav", "e.ogg", "f.flac", "noext"].map(audioContentType)).toEqual([
      "audio/mpeg",
      "audio/mp4",
      "audio/aac",
      "audio/wav",
      "audio/ogg",
      "audio/mpeg",
      "audio/mpeg",
    ]);
  });

  it("refuses a 25 MB audio file before any request", async () => {
    const host = installFakeHost();
    host.handlers["shell:dialog.open"] = () => "/music/long.wav";
    host.handlers.stat_file = (a) => ({ name: "long.wav", path: a.path, size: 25 * 1000 * 1000 });
    await expect(chooseAudioFile()).rejects.toThrow(TOO_LARGE);
    expect(host.calls.map((c) => c.cmd)).toEqual(["shell:dialog.open", "stat_file"]);
    expect(host.calls[0]?.args).toMatchObject({ options: { multiple: false, filters: [{ name: "Audio", extensions: ["mp3", "m4a", "aac", "wav", "ogg"] }] } });

    host.handlers["shell:dialog.open"] = () => null;
    await expect(chooseAudioFile()).resolves.toBeNull();
  });
});
