import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ToastHost } from "../../src/shell/Toast";
import { ConfirmUpload, confirmText } from "../../src/uploads/screens/ConfirmUpload";
import { UploadSummary } from "../../src/uploads/screens/UploadSummary";
import { statsOf } from "../../src/uploads/UploadQueue";
import type { UploadManagerApi } from "../../src/uploads/useUploadManager";
import type { UploadType } from "../../src/uploads/types";
import { recordRequests, signedInHost } from "../endpoints/recorder";
import { jsonResponse } from "../support/fakeHost";
import { entry } from "./harness";

afterEach(cleanup);

const file = (size: number, name = "a.jpg") => ({ name, path: `/p/${name}`, size });

describe("confirmation", () => {
  it.each([
    [[file(0)], "Upload 1 file totalling 0 B?"],
    [[file(500), file(12)], "Upload 2 files totalling 512.0 B?"],
    [[file(1536)], "Upload 1 file totalling 1.5 KB?"],
    [[file(3 * 1024 ** 3), file(512 * 1024 ** 2)], "Upload 2 files totalling 3.5 GB?"],
    [[file(2 * 1024 ** 4)], "Upload 1 file totalling 2.0 TB?"],
  ])("%#: %s", (files, text) => {
    expect(confirmText(files)).toBe(text);
  });

  it('Upload with "Don\'t ask again" stores the choice; Escape cancels', async () => {
    const host = signedInHost();
    const onUpload = vi.fn();
    const onCancel = vi.fn();
    render(<ConfirmUpload files={[file(2048)]} onUpload={onUpload} onCancel={onCancel} />);
    expect(screen.getByRole("dialog", { name: "Confirm Upload" }).textContent).toContain("Upload 1 file totalling 2.0 KB?");
    await userEvent.keyboard("{Escape}");
    expect(onCancel).toHaveBeenCalledOnce();
    await userEvent.click(screen.getByRole("checkbox", { name: "Don't ask again" }));
    await userEvent.click(screen.getByRole("button", { name: "Upload" }));
    expect(onUpload).toHaveBeenCalledOnce();
    expect(host.store.get("skip_upload_confirm")).toBe(true);
  });
});

function finished(type: UploadType): UploadManagerApi {
  const files = [
    entry({ name: "one.jpg", status: "completed", size: 1024 ** 2 }),
    entry({ name: "two.jpg", status: "completed", size: 1024 ** 2 }),
    entry({ name: "clip.mp4", status: "completed", size: 2 * 1024 ** 2 }),
  ];
  const none = () => Promise.resolve();
  return {
    files,
    stats: statsOf(files),
    isUploading: false,
    isComplete: true,
    isRetrying: false,
    preparingStatus: null,
    galleryUrl: "http://site.test/b/CODE/events/g1",
    uploadTarget: { eventId: "g1", bookingId: "b1" },
    activeUploadContext: {
      eventName: "the ceremony and party",
      bookingName: "Obi Wedding",
      clientName: "Ada Obi",
      uploadType: type,
      bookingId: "b1",
      eventId: "g1",
    },
    sessionTotalFiles: 3,
    sessionTotalBytes: 4 * 1024 ** 2,
    bytesPerSecond: 0,
    percent: 100,
    startUpload: none,
    retryFailed: none,
    retryFile: none,
    removeFile: none,
    clearQueue: none,
    dismiss: none,
  };
}

describe("summary", () => {
  it.each([
    ["selection", "Review", "Send to Ada for selection", false, "review"],
    ["edited", "Delivery", "Send to Ada to download", true, "download"],
  ] as const)("%s upload", async (type, label, send, publish, purpose) => {
    const host = signedInHost();
    host.handlers["shell:clipboard.writeText"] = () => null;
    const sent = recordRequests(() => jsonResponse(200, {}));
    const onMore = vi.fn();
    render(
      <ToastHost>
        <UploadSummary upload={finished(type)} onDone={() => {}} onUploadMore={onMore} />
      </ToastHost>,
    );
    expect(screen.getByText("Upload complete")).toBeTruthy();
    expect(screen.getByRole("heading", { name: "The Ceremony And Party" })).toBeTruthy();
    expect(screen.getByText(`Obi Wedding · ${label} · 2 photos · 1 video · 4.0 MB`)).toBeTruthy();
    expect(screen.getByText("Ready for Ada Obi")).toBeTruthy();
    expect(screen.getAllByRole("img").map((i) => i.getAttribute("alt"))).toEqual(["one.jpg", "two.jpg"]);
    await userEvent.click(screen.getByRole("button", { name: "Upload more to this gallery" }));
    expect(onMore).toHaveBeenCalledOnce();
    await userEvent.click(screen.getByRole("button", { name: send }));
    const copied = host.calls.find((c) => c.cmd === "shell:clipboard.writeText")?.args?.text;
    expect(copied).toContain(`Here is your link to ${purpose} your pictures.`);
    expect(copied).toContain("http://site.test/b/CODE/events/g1");
    expect(screen.queryByRole("button", { name: "Publish gallery" }) !== null).toBe(publish);
    if (publish) {
      await userEvent.click(screen.getByRole("button", { name: "Publish gallery" }));
      expect(sent.map((s) => `${s.method} ${s.path}`)).toEqual(["POST /bookings/b1/publish"]);
    }
  });
});
