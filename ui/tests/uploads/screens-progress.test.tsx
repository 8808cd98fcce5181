import { act, cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { ToastHost } from "../../src/shell/Toast";
import { countsText, entryError, panelRows } from "../../src/uploads/screens/panelRows";
import { statsOf } from "../../src/uploads/UploadQueue";
import { UploadStatus } from "../../src/uploads/screens/UploadStatus";
import { UploadManager } from "../../src/uploads/UploadManager";
import { deferred, entry, road } from "./harness";

// jsdom lays nothing out: give the list's scroller the height of a panel.
beforeAll(() => {
  for (const prop of ["offsetHeight", "clientHeight"] as const) {
    Object.defineProperty(HTMLElement.prototype, prop, { configurable: true, get: () => 300 });
  }
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const frame = () => act(() => new Promise<void>((done) => requestAnimationFrame(() => done())));

async function showing(entries: ReturnType<typeof entry>[], commands = {}) {
  const r = road({ "shell:window.setBadgeCount": () => null, ...commands });
  const m = new UploadManager();
  await m.init();
  render(
    <ToastHost>
      <UploadStatus manager={m} />
    </ToastHost>,
  );
  await act(async () => m.queue.addFiles(entries));
  await frame();
  return { r, m };
}

const badges = (r: ReturnType<typeof road>) => r.calls("shell:window.setBadgeCount").map((a) => a.count);

describe("progress panel", () => {
  it("draws only the rows in view of 2,000 entries, and shows the counts", async () => {
    const many = Array.from({ length: 2000 }, () => entry());
    const { r } = await showing(many);
    const rows = screen.getAllByTestId("upload-row");
    expect(rows.length).toBeGreaterThan(0);
    expect(rows.length).toBeLessThan(40);
    expect(screen.getByText("0 of 2000 files · —")).toBeTruthy();
    expect(badges(r)).toEqual([2000]);
  });

  it("wires Retry All, Retry, remove and Cancel to the manager", async () => {
    const failed = [entry({ status: "failed", attempts: 3, error: "HTTP 403 Forbidden: Request has expired" }), entry({ status: "failed", attempts: 3 })];
    const queued = entry();
    const { m, r } = await showing([...failed, queued]);
    const retryAll = vi.spyOn(m, "retryFailed").mockResolvedValue();
    const retryOne = vi.spyOn(m, "retryFile").mockResolvedValue();
    const remove = vi.spyOn(m, "removeFile");
    expect(screen.getByText("2 Files Failed")).toBeTruthy();
    expect(screen.getByText("Request has expired")).toBeTruthy();
    expect(screen.getByText("Upload failed")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Retry All" }));
    expect(retryAll).toHaveBeenCalledOnce();
    const second = screen.getByText(failed[1]!.name).closest<HTMLElement>("[data-testid=upload-row]")!;
    await userEvent.click(within(second).getByRole("button", { name: "Retry" }));
    expect(retryOne).toHaveBeenCalledWith(failed[1]!.id);
    await userEvent.click(screen.getByRole("button", { name: `Remove ${failed[0]!.name}` }));
    expect(remove).toHaveBeenCalledWith(failed[0]!.id);
    await frame();
    expect(screen.getByText("1 File Failed")).toBeTruthy();
    expect(badges(r)).toEqual([1]);
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await frame();
    expect(m.queue.getFiles()).toEqual([]);
    expect(screen.queryByRole("region", { name: "Upload progress" })).toBeNull();
    expect(badges(r)).toEqual([1, 0]);
  });

  it("Hide leaves the corner card, which opens the panel again", async () => {
    const gate = deferred<unknown>();
    await showing([entry()], { upload_file: () => gate.promise });
    await userEvent.click(screen.getByRole("button", { name: "Hide" }));
    expect(screen.queryByRole("region", { name: "Upload progress" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Show upload progress" }));
    expect(screen.getByRole("region", { name: "Upload progress" })).toBeTruthy();
  });

  it("lists failed first, then sending, queued and the last five completed, with a line for the rest", () => {
    const files = [
      ...Array.from({ length: 7 }, () => entry({ status: "completed" })),
      entry({ status: "queued" }),
      entry({ status: "uploading" }),
      entry({ status: "failed" }),
      entry({ status: "failed", isProof: true }),
    ];
    const rows = panelRows(files);
    expect(rows.map((r) => (r.kind === "entry" ? r.entry.status : r.kind))).toEqual([
      "failed-head",
      "failed",
      "uploading",
      "queued",
      "completed",
      "completed",
      "completed",
      "completed",
      "completed",
      "more",
    ]);
    expect(rows.at(-1)).toEqual({ kind: "more", text: "7 files uploaded · 2 remaining" });
    expect(panelRows(files.slice(0, 7)).at(-1)).toEqual({ kind: "more", text: "7 files uploaded" });
  });

  it.each([
    ["HTTP 500: Internal error", "Internal error"],
    ["HTTP 403 Forbidden: AccessDenied", "AccessDenied"],
    ["HTTP 500: ", "Upload failed"],
    [undefined, "Upload failed"],
    ["Could not re-prepare file: gone", "Could not re-prepare file: gone"],
  ])("error shown for %s", (error, shown) => {
    expect(entryError(entry({ error }))).toBe(shown);
  });

  it.each([
    ["the whole pick while later runs have no entries yet", 2, 62, 0, "2 of 62 files · —"],
    ["the entries once they outnumber the pick", 3, 0, 2048, "3 of 3 files · 2.0 KB/s"],
  ])("counts %s", (_, entries, sessionTotalFiles, bytesPerSecond, shown) => {
    const stats = statsOf(Array.from({ length: entries }, () => entry({ status: "completed" })));
    expect(countsText({ stats, sessionTotalFiles, bytesPerSecond }, (n) => `${(n / 1024).toFixed(1)} KB`)).toBe(shown);
  });
});
