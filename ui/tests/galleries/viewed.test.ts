// The viewed galleries kept in the store: read once, grown by each opening, never losing an id.
import { expect, it } from "vitest";
import { markViewed, unviewedIds } from "../../src/galleries/list/viewed";
import { installFakeHost } from "../support/fakeHost";
import { entry, group } from "./support";

it("keeps every id when galleries are marked at the same time, after the ids already stored", async () => {
  const host = installFakeHost();
  host.store.set("viewed_gallery_event_ids", ["old", 7]);
  await Promise.all([markViewed(["a"]), markViewed(["b", "old"]), markViewed(["c"])]);
  expect(host.store.get("viewed_gallery_event_ids")).toEqual(["old", "a", "b", "c"]);

  const groups = [group("b1", [entry("a", { status: "new" }), entry("n", { status: "new" }), entry("r", { status: "ready" })])];
  expect(unviewedIds(groups, new Set(["a"]))).toEqual(["n"]);
  expect(unviewedIds(groups, null)).toEqual([]);
});
