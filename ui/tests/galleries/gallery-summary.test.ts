import { describe, expect, it } from "vitest";
import type { Gallery, GalleryFile } from "../../src/service/endpoints/galleries";
import { summaryLine } from "../../src/galleries/gallery/summary";
import { viewsOf, shownView, viewFiles } from "../../src/galleries/gallery/gridViews";

const files = (n: number, picked = 0): GalleryFile[] =>
  Array.from({ length: n }, (_, i) => ({ file_id: `f${i}`, file_name: `IMG_${i}.jpg`, storage_key: `k${i}`, selected: i < picked }));

const g = (over: Partial<Gallery>): Gallery => ({ _id: "g1", selection_status: "new", ...over });
const delivered = new Date(2026, 2, 4, 15, 7).toISOString();
const when = `${new Date(delivered).toLocaleDateString(undefined, { month: "short", day: "numeric", year: "numeric" })} at ${new Date(delivered).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" })}`;

describe("summary line", () => {
  it.each<[string, Partial<Gallery>, "all" | "selected" | "edited", string]>([
    ["no proofs yet", {}, "all", "No photos yet"],
    ["proofs waiting", { files: files(12) }, "all", "12 photos · Waiting for selection"],
    ["one proof waiting", { files: files(1) }, "all", "1 photo · Waiting for selection"],
    ["picks of the total", { selection_status: "ready", files: files(40, 3) }, "all", "3 of 40 selected"],
    ["picks with a limit", { selection_status: "pending", selected_count: 3, files: files(40, 3), selection_limit: 25 }, "all", "3 of 40 selected · limit 25"],
    [
      "picks known only by person",
      { files: files(5), selection_by_email: [{ email: "a@x", selected_file_names: ["img_1.JPG", "folder/IMG_2.jpg"] }] },
      "all",
      "2 of 5 selected",
    ],
    ["picks view, nothing picked", { files: files(5) }, "selected", "Nothing selected yet"],
    ["picks view", { selection_status: "ready", files: files(5, 2) }, "selected", "2 selected"],
    ["proofs of an edited gallery", { selection_status: "edited", files: files(9, 2) }, "all", "9 photos"],
    ["no proofs of a delivered gallery", { selection_status: "delivered" }, "all", "No photos"],
    ["finals view without finals", { selection_status: "ready" }, "edited", "No edits yet"],
    [
      "finals of an edited gallery",
      { selection_status: "edited", edited_files: files(3), total_file_size: 5 * 1024 * 1024 },
      "edited",
      "3 files edited · 5.0 MB · Ready to publish",
    ],
    ["finals of an edited gallery, size unknown", { selection_status: "edited", edited_files: files(1) }, "edited", "1 file edited · Ready to publish"],
    [
      "finals of a delivered gallery",
      { selection_status: "delivered", edited_files: files(2), total_file_size: 2048, delivered_at: delivered },
      "edited",
      `2 files · 2.0 KB · Delivered ${when}`,
    ],
    ["finals delivered at an unknown time", { selection_status: "delivered", total_files_delivered: 4 }, "edited", "4 files · Delivered"],
    ["finals of a gallery still picking", { selection_status: "ready", edited_files: files(2) }, "edited", "2 files edited"],
  ])("%s", (_, over, view, text) => {
    expect(summaryLine(g(over), view)).toBe(text);
  });
});

describe("views of the grid", () => {
  it.each<[string, Partial<Gallery>, string[], string]>([
    ["proofs before picks", { files: files(3) }, ["all", "selected"], "all"],
    ["proofs after picks", { files: files(3, 1), selection_status: "ready" }, ["all", "selected"], "selected"],
    ["an edited gallery", { files: files(3), selection_status: "edited" }, ["all", "selected", "edited"], "edited"],
    ["finals only", { edited_files: files(2), selection_status: "delivered" }, [], "edited"],
    ["nothing at all", {}, [], "all"],
  ])("%s", (_, over, views, initial) => {
    const choice = viewsOf(g(over));
    expect(choice.views.map((v) => v.value)).toEqual(views);
    expect(shownView(choice, null)).toBe(initial);
  });

  it("falls back to the first view offered, and the picks view shows only picks", () => {
    const gallery = g({ files: files(4, 2), selection_status: "ready" });
    expect(shownView(viewsOf(gallery), "edited")).toBe("all");
    expect(viewFiles(gallery, "selected").map((f) => f.file_id)).toEqual(["f0", "f1"]);
  });
});
