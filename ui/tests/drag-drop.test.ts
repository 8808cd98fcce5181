import { afterEach, describe, expect, it } from "vitest";
import { onDragDrop, type DragDropEvent } from "../src/host";
import { installFakeHost } from "./support/fakeHost";

describe("onDragDrop", () => {
  afterEach(() => {
    delete window.__PELGO__;
  });

  it("turns the host's four events into typed ones and ignores malformed payloads", () => {
    const host = installFakeHost();
    const seen: DragDropEvent[] = [];
    const stop = onDragDrop((e) => seen.push(e));
    const at = { x: 40, y: 12 };
    host.emit("drag-drop://enter", { paths: ["/shoot/a.jpg", "/shoot/day 2"], position: at });
    host.emit("drag-drop://over", { position: { x: 41, y: 13 } });
    host.emit("drag-drop://over", { position: { x: "41" } });
    host.emit("drag-drop://drop", { paths: ["/shoot/a.jpg", 7], position: at });
    host.emit("drag-drop://drop", { paths: [], position: at });
    host.emit("drag-drop://enter", { paths: ["/x.jpg"] });
    host.emit("drag-drop://leave", null);
    host.emit("drag-drop://drop", { paths: ["/shoot/a.jpg"], position: at });
    stop();
    host.emit("drag-drop://leave", null);
    expect(seen).toEqual([
      { type: "enter", paths: ["/shoot/a.jpg", "/shoot/day 2"], position: at },
      { type: "over", position: { x: 41, y: 13 } },
      { type: "leave" },
      { type: "drop", paths: ["/shoot/a.jpg"], position: at },
    ]);
  });
});
