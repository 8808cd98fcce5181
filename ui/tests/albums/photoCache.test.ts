// The background photo cache against a local service: signed addresses in batches of 100,
// chunks of 6 on at most 4 workers, the map saved per chunk, and a photo without an address.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { cacheAlbumPhotos, startBackgroundPhotoCache } from "../../src/albums/photoCache/albumImageCache";
import { albumDownloadUrls } from "../../src/service/endpoints/albums";
import type { FakeHost } from "../support/fakeHost";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

const urlsPath = (booking: string) => `/bookings/${booking}/albums/a1/download-urls`;

describe("album photo cache", { timeout: 30_000 }, () => {
  let service: LocalService;
  let host: FakeHost;
  let cached: { url: string; cache_key: string; storage_key: string }[][];
  let busy: number;
  let mostBusy: number;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    host = signInAgainst(service);
    cached = [];
    busy = mostBusy = 0;
    host.handlers["cache_album_images"] = async (a) => {
      const items = a.items as (typeof cached)[number];
      cached.push(items);
      mostBusy = Math.max(mostBusy, ++busy);
      await new Promise((r) => setTimeout(r, 5));
      busy--;
      return items.map((i) => ({ storage_key: i.storage_key, path: `/cache/${i.cache_key}.jpg`, reused: false }));
    };
  });

  /** Signs every asked key except the ones in `unsigned`. */
  const sign = (booking: string, unsigned: string[] = []) =>
    service.routes.set(`POST ${urlsPath(booking)}`, (c) => {
      const keys = (JSON.parse(c.body) as { storage_keys: string[] }).storage_keys;
      return {
        status: 200,
        body: { urls: keys.filter((k) => !unsigned.includes(k)).map((k) => ({ storage_key: k, presigned_url: `http://x/${k}` })), rejected_keys: unsigned },
      };
    });

  it("caches what is missing in batches and chunks, saving the map as it goes", async () => {
    sign("b1");
    host.store.set("album_image_cache_b1", { "full/0": "/cache/old.jpg" });
    const photos = Array.from({ length: 250 }, (_, i) => ({ storage_key: `small/${i}`, export_storage_key: `full/${i}` }));
    const saves: number[] = [];
    host.handlers["shell:store.set"] = (a) => {
      saves.push(Object.keys(a.value as object).length);
      host.store.set(String(a.key), a.value);
    };
    await cacheAlbumPhotos("b1", "a1", [...photos, photos[1]!]);

    const asked = service.calls.filter((c) => c.path === urlsPath("b1")).map((c) => (JSON.parse(c.body) as { storage_keys: string[] }).storage_keys);
    expect(asked.map((k) => k.length).sort()).toEqual([100, 100, 49]);
    expect(asked.flat()).not.toContain("full/0");
    expect(cached.map((c) => c.length)).toEqual([...Array(41).fill(6), 3]);
    expect(cached[0]?.[0]).toMatchObject({ cache_key: expect.stringMatching(/^b1::full\/\d+$/), url: expect.stringMatching(/^http:\/\/x\/full\//) });
    expect(mostBusy).toBeLessThanOrEqual(4);
    expect(mostBusy).toBeGreaterThan(1);
    expect(saves).toHaveLength(42);
    const map = host.store.get("album_image_cache_b1") as Record<string, string>;
    expect(Object.keys(map)).toHaveLength(250);
    expect(map["full/0"]).toBe("/cache/old.jpg");
    expect(map["full/7"]).toBe("/cache/b1::full/7.jpg");

    await cacheAlbumPhotos("b1", "a1", photos);
    expect(cached).toHaveLength(42);
  });

  it("fails on a photo the service will not sign, and the background run only logs it", async () => {
    sign("b2", ["full/3"]);
    const photos = Array.from({ length: 4 }, (_, i) => ({ storage_key: `full/${i}` }));
    await expect(cacheAlbumPhotos("b2", "a1", photos)).rejects.toThrow("No export download URL for storage_key: full/3");
    expect(cached).toEqual([]);

    sign("b3", ["full/3"]);
    const warned = vi.spyOn(console, "warn").mockImplementation(() => {});
    startBackgroundPhotoCache("b3", "a1", photos);
    await vi.waitFor(() => expect(warned).toHaveBeenCalledWith("[album-image-cache] background cache failed:", expect.any(Error)));
    warned.mockRestore();
  });

  it("splits requests with ids into batches and merges the answers", async () => {
    service.routes.set(`POST ${urlsPath("b4")}`, (c) => {
      const { storage_keys, photo_ids } = JSON.parse(c.body) as { storage_keys: string[]; photo_ids: string[] };
      expect(photo_ids).toHaveLength(storage_keys.length);
      return { status: 200, body: { urls: [{ storage_key: storage_keys[0], presigned_url: "u" }], rejected_keys: ["bad"] } };
    });
    const keys = Array.from({ length: 130 }, (_, i) => `k${i}`);
    const answer = await albumDownloadUrls(
      "b4",
      "a1",
      keys,
      keys.map((k) => `id-${k}`),
    );
    expect(answer.urls.map((u) => u.storage_key).sort()).toEqual(["k0", "k100"]);
    expect(answer.rejected_keys).toEqual(["bad"]);
  });
});
