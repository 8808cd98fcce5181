import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { DownloadsProvider, useDownloads } from "../../src/galleries/downloads/DownloadsProvider";
import { refusalText, resultText } from "../../src/galleries/downloads/downloadText";
import { extraDownloadItems } from "../../src/galleries/downloads/extraDownloads";
import { downloadItemsOf } from "../../src/galleries/downloads/galleryDownloads";
import type { DownloadItem } from "../../src/host/downloads";
import { ToastHost } from "../../src/shell/Toast";
import { installFakeHost } from "../support/fakeHost";

afterEach(cleanup);

describe("download result texts", () => {
  it.each([
    ["5 files, 2 failed", { saved: 3, failed: ["a.jpg", "b.jpg"], cancelled: false }, 5, 0, "Saved 3 of 5 — 2 failed", false],
    ["all saved", { saved: 4, failed: [], cancelled: false }, 4, 0, "Saved 4 files", false],
    ["one saved", { saved: 1, failed: [], cancelled: false }, 1, 0, "Saved 1 file", false],
    ["cancelled after one", { saved: 1, failed: [], cancelled: true }, 6, 0, "Stopped after 1 file", false],
    ["cancelled before any", { saved: 0, failed: [], cancelled: true }, 6, 0, "Stopped after 0 files", false],
    ["every file failed", { saved: 0, failed: ["a", "b"], cancelled: false }, 2, 0, "Saved 0 of 2 — 2 failed", true],
    ["with one video skipped", { saved: 2, failed: [], cancelled: false }, 2, 1, "Saved 2 files. 1 video still processing, skipped", false],
    ["with videos skipped", { saved: 2, failed: [], cancelled: true }, 3, 2, "Stopped after 2 files. 2 videos still processing, skipped", false],
  ])("%s", (_what, outcome, total, skipped, text, error) => {
    expect(resultText(outcome, total, skipped)).toEqual({ text, error });
  });

  it("refuses a download with nothing to save, naming processing videos", () => {
    expect(refusalText(0, 0)).toBe("Nothing to download");
    expect(refusalText(0, 2)).toBe("Videos are still processing — try again shortly");
    expect(refusalText(1, 2)).toBeNull();
  });

  it("takes images by address and videos by their ready MP4, counting the others as processing", () => {
    installFakeHost();
    const { items, skippedVideos } = downloadItemsOf([
      { file_id: "1", file_name: "a.jpg", storage_key: "studios/s/a.jpg" },
      { file_id: "2", file_name: "b.mp4", storage_key: "studios/s/b.mp4", media_type: "video", stream_mp4_url: "http://v.test/b.mp4" },
      { file_id: "3", file_name: "c.mp4", storage_key: "studios/s/c.mp4", media_type: "video", stream_mp4_url: "http://v.test/c.mp4", stream_mp4_ready: false },
      { file_id: "4", file_name: "d.mov", storage_key: "studios/s/d.mov", media_type: "video" },
    ]);
    expect(items).toEqual([
      { url: "http://images.test/studios/s/a.jpg", file_name: "a.jpg" },
      { url: "http://v.test/b.mp4", file_name: "b.mp4" },
    ]);
    expect(skippedVideos).toBe(2);
  });
});

describe("extra-deliverable files", () => {
  it("keeps the service's names and calls a nameless file file-{n} by its place", () => {
    expect(
      extraDownloadItems([
        { url: "http://127.0.0.1/a", file_name: "album.zip" },
        { url: "http://127.0.0.1/b", file_name: "  " },
        { url: "http://127.0.0.1/c", file_name: "" },
      ]).map((i) => i.file_name),
    ).toEqual(["album.zip", "file-2", "file-3"]);
  });
});

describe("the download host", () => {
  const ITEMS: DownloadItem[] = [
    { url: "http://x.test/1.jpg", file_name: "1.jpg" },
    { url: "http://x.test/2.jpg", file_name: "2.jpg" },
  ];

  function Starter({ items }: { items: DownloadItem[] }) {
    const { startDownload, isDownloading } = useDownloads();
    return (
      <button type="button" onClick={() => void startDownload(items)}>
        {isDownloading ? "busy" : "Start"}
      </button>
    );
  }

  it("runs one job: a second start is refused without a dialog, progress of its own job counts, cancel stops it", async () => {
    const host = installFakeHost();
    let finish!: (v: unknown) => void;
    host.handlers.open_folder_dialog = () => "/tmp/out";
    host.handlers.download_files = () => new Promise((r) => (finish = r));
    host.handlers.cancel_download = () => null;
    render(
      <ToastHost>
        <DownloadsProvider>
          <Starter items={ITEMS} />
        </DownloadsProvider>
      </ToastHost>,
    );

    await userEvent.click(screen.getByRole("button", { name: "Start" }));
    await screen.findByText("Downloading 0 of 2");
    const job = host.calls.find((c) => c.cmd === "download_files")?.args;
    expect(job).toMatchObject({ destDir: "/tmp/out", items: ITEMS });

    await userEvent.click(screen.getByRole("button", { name: "busy" }));
    expect(await screen.findByText("Wait for the current download to finish")).toBeTruthy();
    expect(host.calls.filter((c) => c.cmd === "open_folder_dialog")).toHaveLength(1);
    expect(host.calls.filter((c) => c.cmd === "download_files")).toHaveLength(1);

    act(() => host.emit("download-progress", { job_id: "another-window", completed: 2, total: 9 }));
    act(() => host.emit("download-progress", { job_id: job?.jobId, completed: 1, total: 2 }));
    expect(screen.getByTestId("download-progress").textContent).toBe("Downloading 1 of 2");

    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(host.calls.find((c) => c.cmd === "cancel_download")?.args).toEqual({ jobId: job?.jobId });
    await act(async () => finish({ saved: 1, failed: [], cancelled: true }));
    expect(await screen.findByText("Stopped after 1 file")).toBeTruthy();
    expect(screen.queryByTestId("download-progress")).toBeNull();
    expect(screen.getByRole("button", { name: "Start" })).toBeTruthy();
  });

  it("ends silently when no folder is chosen or the dialog fails, and shows a job's failure", async () => {
    const host = installFakeHost();
    const answers: (() => unknown)[] = [
      () => null,
      () => {
        throw "dialog broke";
      },
      () => "/tmp/out",
    ];
    host.handlers.open_folder_dialog = () => answers.shift()?.();
    host.handlers.download_files = () => {
      throw "Couldn't open that folder: /tmp/out";
    };
    render(
      <ToastHost>
        <DownloadsProvider>
          <Starter items={ITEMS} />
        </DownloadsProvider>
      </ToastHost>,
    );
    const start = () => userEvent.click(screen.getByRole("button", { name: "Start" }));

    await start();
    await start();
    await waitFor(() => expect(host.calls.filter((c) => c.cmd === "open_folder_dialog")).toHaveLength(2));
    expect(screen.queryByRole("status")).toBeNull();
    expect(host.calls.some((c) => c.cmd === "download_files")).toBe(false);

    await start();
    expect(await screen.findByText("Couldn't open that folder: /tmp/out")).toBeTruthy();
  });
});
