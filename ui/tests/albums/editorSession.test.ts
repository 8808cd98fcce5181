// The hand-over record and the editor window: the record is on the store before the window
// opens, an existing editor is replaced, and both failure paths raise.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { editorTitle, editorUrl, handOverToEditor, readEditorSession, type AlbumSetup } from "../../src/albums/session";
import { setAlbumHistoryUser } from "../../src/service/albumHistoryUser";
import { installFakeHost, type FakeHost } from "../support/fakeHost";

const setup: AlbumSetup = { preset: "12x12", customWidthIn: 12, customHeightIn: 12, maxPages: 20, preferSpreads: true, style: "classic", fileType: "edited" };
const fields = { bookingId: "b1", albumId: "a1", clientName: "Ada", setup, selectedPhotoIds: ["p1"], pickerPhotos: [], initialCanvasView: "overview" as const };

describe("editor hand-over", () => {
  let host: FakeHost;
  let labels: string[];
  beforeEach(() => {
    host = installFakeHost();
    setAlbumHistoryUser("u1");
    labels = ["main"];
    host.handlers["shell:window.labels"] = () => labels;
    host.handlers["shell:window.close"] = (a) => void (labels = labels.filter((l) => l !== a.label));
    host.handlers["shell:window.create"] = (a) => void labels.push(String(a.label));
  });
  afterEach(() => vi.restoreAllMocks());

  const windowCalls = () => host.calls.filter((c) => c.cmd === "shell:window.create" || c.cmd === "shell:window.close");

  it("stores the session, then replaces an open editor with one on the new session", async () => {
    labels.push("album-editor");
    const id = await handOverToEditor(fields);
    const stored = await readEditorSession(id);
    expect(stored).toMatchObject({ ...fields, sessionId: id, userId: "u1" });
    expect(typeof stored?.createdAt).toBe("number");
    expect(host.store.has(`album_editor_session_${id}`)).toBe(true);
    expect(windowCalls()).toEqual([
      { cmd: "shell:window.close", args: { label: "album-editor" } },
      {
        cmd: "shell:window.create",
        args: {
          label: "album-editor",
          url: `index.html#/album-editor?sessionId=${id}`,
          title: "Album — Ada",
          width: 1280,
          height: 860,
          minWidth: 960,
          minHeight: 640,
        },
      },
    ]);
  });

  it.each([
    ["Ada", "Album — Ada"],
    [undefined, "Album Editor"],
    ["", "Album Editor"],
  ])("names the window for %o as %s", (name, title) => expect(editorTitle(name)).toBe(title));

  it("addresses the editor page relative to the asset origin, as the host opens windows", () => {
    expect(editorUrl("s 1")).toBe("index.html#/album-editor?sessionId=s%201");
  });

  it("refuses to open the window when the session cannot be read back", async () => {
    host.handlers["shell:store.get"] = () => null;
    await expect(handOverToEditor(fields)).rejects.toThrow("Failed to save editor session");
    expect(host.calls.filter((c) => c.cmd === "shell:store.get")).toHaveLength(10);
    expect(windowCalls()).toEqual([]);
  });

  it("logs and raises a window that cannot be created", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    host.handlers["shell:window.create"] = () => {
      throw "no display";
    };
    await expect(handOverToEditor({ ...fields, clientName: undefined })).rejects.toThrow("no display");
    expect(logged).toHaveBeenCalledWith("Failed to open album editor:", expect.any(Error));
  });
});
