import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { OrderedRuns } from "../../src/uploads/pool";
import { SpeedMeter } from "../../src/uploads/speed";
import { UploadManager } from "../../src/uploads/UploadManager";
import { useUploadManager } from "../../src/uploads/useUploadManager";
import { deferred, entry, road, settle } from "./harness";

describe("progress on screen", () => {
  it("re-renders once per animation frame however many progress events arrive", async () => {
    const r = road({ upload_video_tus: () => deferred<unknown>().promise });
    const m = new UploadManager();
    await m.init();
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useUploadManager(m);
    });
    await act(async () => {
      m.queue.addFiles([entry({ id: "v", size: 1000, uploadMethod: "stream", tusThresholdBytes: 1 })]);
      m.queue.start();
    });
    await act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
    const before = renders;
    let notified = 0;
    m.subscribe(() => (notified += 1));
    await act(async () => {
      for (let sent = 1; sent <= 200; sent++) r.host.emit("upload-progress", { file_id: "v", bytes_sent: sent * 5, total_bytes: 1000 });
      expect(notified).toBe(0);
      await new Promise((done) => requestAnimationFrame(() => done(undefined)));
    });
    expect(notified).toBe(1);
    expect(renders).toBe(before + 1);
    expect(result.current.stats).toMatchObject({ sentBytes: 1000, uploading: 1 });
  });

  it.each([
    ["the first sample only sets the start", [[0, 0]], 0],
    [
      "a sample within 0.3 s is ignored",
      [
        [0, 0],
        [200, 1_000_000],
      ],
      0,
    ],
    [
      "one sample weighs 0.3",
      [
        [0, 0],
        [1000, 1_000_000],
      ],
      300_000,
    ],
    [
      "the estimate follows 0.7 × old + 0.3 × new",
      [
        [0, 0],
        [1000, 1_000_000],
        [2000, 1_000_000],
      ],
      210_000,
    ],
    [
      "fewer bytes than before (a new upload) starts over",
      [
        [0, 0],
        [1000, 1_000_000],
        [1500, 10],
      ],
      300_000,
    ],
  ])("speed: %s", (_label, samples, expected) => {
    const meter = new SpeedMeter();
    for (const [at, bytes] of samples) meter.update(bytes!, at!);
    expect(meter.bytesPerSecond).toBeCloseTo(expected, 6);
  });
});

describe("ordered runs", () => {
  it("hands results on in pick order in runs of the given size, whatever order they finish in, one run at a time", async () => {
    const runs: number[][] = [];
    let running = 0;
    const gate = deferred<void>();
    const ordered = new OrderedRuns<number>(3, async (run) => {
      running += 1;
      expect(running).toBe(1);
      runs.push(run);
      if (runs.length === 1) await gate.promise;
      running -= 1;
    });
    for (const i of [4, 1, 2, 7, 5]) ordered.put(i, i);
    expect(runs).toEqual([]); // 0 is not ready, so nothing from position 0 on is
    ordered.put(0, 0);
    ordered.put(3, 3);
    ordered.put(6, 6);
    await settle();
    expect(runs).toEqual([[0, 1, 2]]);
    gate.resolve();
    await ordered.finish();
    expect(runs).toEqual([
      [0, 1, 2],
      [3, 4, 5],
      [6, 7],
    ]);
  });
});
