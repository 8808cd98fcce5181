import { beforeEach, describe, expect, it } from "vitest";
import { loadSettingsFromHost, settings } from "../src/service/settings";
import { fetchReleaseNotes } from "../src/shell/updates/releaseNotes";
import { installFakeHost, jsonResponse, routeFetch, type FakeHost } from "./support/fakeHost";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});

describe("what's new", () => {
  it("reads the feed the host's updater checks, as the host names it", async () => {
    host.handlers["shell:app.config"] = () => ({
      service_url: "http://127.0.0.1:9",
      gallery_site_url: "http://127.0.0.1:9",
      image_host_url: "http://127.0.0.1:9",
      video_url: "http://127.0.0.1:9",
      launch_key: "k1",
      update_feed_url: "https://updates.example/pelgo/latest.json",
    });
    await loadSettingsFromHost();
    expect(settings().launchKey).toBe("k1");
    const seen = routeFetch(() => jsonResponse(200, { version: "v0.5.3", notes: " Faster uploads. " }));
    expect(await fetchReleaseNotes("0.5.3")).toEqual({ version: "0.5.3", notes: "Faster uploads." });
    expect(seen.map((r) => r.url)).toEqual(["https://updates.example/pelgo/latest.json"]);
  });

  it.each([
    ["another version", 200, { version: "0.6.0", notes: "x" }],
    ["no notes", 200, { version: "0.5.3", notes: "  " }],
    ["a failed feed", 500, {}],
  ])("shows nothing for %s", async (_n, status, body) => {
    host.handlers["shell:app.config"] = () => ({ service_url: "http://s", update_feed_url: "http://s/feed.json" });
    await loadSettingsFromHost();
    routeFetch(() => jsonResponse(status, body));
    expect(await fetchReleaseNotes("0.5.3")).toBeNull();
  });
});
