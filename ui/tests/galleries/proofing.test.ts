import { beforeEach, describe, expect, it } from "vitest";
import type { Gallery, GalleryFile } from "../../src/service/endpoints/galleries";
import { likedNames, pickedNames } from "../../src/service/galleryPicks";
import { shownView, viewsOf } from "../../src/galleries/gallery/gridViews";
import { alreadyText, deliveryActivity, likedByPerson, notesCount, submissions, submissionSummary } from "../../src/galleries/proofing/activity";
import { copiedMessage, joinNames, nameStem, readCopyFormat, storeCopyFormat } from "../../src/galleries/proofing/fileNames";
import { indexOriginals, matchOriginals } from "../../src/galleries/proofing/originals";

const file = (file_name: string, selected = false): GalleryFile => ({ file_id: file_name, file_name, storage_key: `k/${file_name}`, selected });
const g = (over: Partial<Gallery>): Gallery => ({ _id: "g1", selection_status: "pending", ...over });

describe("picked and liked names", () => {
  it("takes the union of every person's picks, each name once, when no proof is marked", () => {
    const gallery = g({
      files: [file("IMG_1.jpg"), file("IMG_2.jpg"), file("IMG_3.jpg")],
      selection_by_email: [
        { email: "ada@x.test", selected_file_names: ["IMG_1.jpg", "IMG_2.jpg"] },
        { email: "bo@x.test", selected_file_names: ["img_2.JPG ", "shoot/IMG_3.jpg", "IMG_1.jpg"] },
      ],
    });
    expect(pickedNames(gallery)).toEqual(["IMG_1.jpg", "IMG_2.jpg", "shoot/IMG_3.jpg"]);
  });

  it("prefers the proofs marked picked, and is empty before the client picked", () => {
    const marked = g({
      selection_status: "ready",
      files: [file("A.jpg", true), file("B.jpg")],
      selection_by_email: [{ email: "x", selected_file_names: ["B.jpg"] }],
    });
    expect(pickedNames(marked)).toEqual(["A.jpg"]);
    expect(pickedNames(g({ files: [file("A.jpg"), file("B.jpg")] }))).toEqual([]);
  });

  it("joins likes of several persons, and per person drops duplicates and persons without names", () => {
    const gallery = g({
      liked_by_email: [
        { email: "ada@x.test", liked_file_names: ["A.jpg", "a.jpg", "B.jpg"] },
        { email: "nobody@x.test", liked_file_names: [] },
        { email: "bo@x.test", liked_file_names: ["B.jpg", "C.jpg"] },
      ],
    });
    expect(likedNames(gallery)).toEqual(["A.jpg", "B.jpg", "C.jpg"]);
    expect(likedByPerson(gallery)).toEqual([
      { email: "ada@x.test", names: ["A.jpg", "B.jpg"] },
      { email: "bo@x.test", names: ["B.jpg", "C.jpg"] },
    ]);
  });
});

describe("copying names", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ["two extensions, comma", ["IMG_0001.CR3", "IMG_0002.jpeg"], "comma", "IMG_0001, IMG_0002"],
    ["space", ["IMG_0001.CR3", "IMG_0002.jpeg"], "space", "IMG_0001 IMG_0002"],
    ["only the last extension, folders dropped", ["day 1/bride.final.tif", "C:\\shoot\\groom.jpg"], "comma", "bride.final, groom"],
    ["a leading dot is part of the name", [".hidden", "noext"], "space", ".hidden noext"],
  ] as const)("%s", (_, names, format, text) => {
    expect(joinNames(names, format)).toBe(text);
  });

  it("says what was copied, for everyone or one person", () => {
    expect(copiedMessage(3, "file names", "comma")).toBe("3 file names copied (comma-separated)");
    expect(copiedMessage(2, "liked file names", "space", "ada@x.test")).toBe("2 liked file names copied for ada@x.test (space-separated)");
  });

  it("keeps the format choice, comma unless space was chosen", () => {
    expect(readCopyFormat()).toBe("comma");
    storeCopyFormat("space");
    expect(readCopyFormat()).toBe("space");
    expect(localStorage.getItem("pelgo_copy_file_names_format")).toBe("space");
    expect(nameStem("archive.tar.gz")).toBe("archive.tar");
  });
});

describe("matching originals by name", () => {
  const folder = (names: string[]) => names.map((name) => ({ name, path: `/shoot/${name}` }));

  it("opens the RAW file when a JPEG of the same name sits beside it, in either order", () => {
    for (const names of [
      ["IMG_7.jpg", "IMG_7.CR2"],
      ["IMG_7.CR2", "IMG_7.jpg"],
    ]) {
      expect(matchOriginals(["IMG_7.jpg"], indexOriginals(folder(names)))).toEqual({ paths: ["/shoot/IMG_7.CR2"], found: 1 });
    }
  });

  it("matches ignoring case, spaces around the name and the extension, and counts the misses", () => {
    const index = indexOriginals(folder(["img_1.nef", " IMG_2.TIF", "IMG_3.jpg", "notes.txt"]));
    expect(matchOriginals(["IMG_1.jpg", "IMG_2.jpg", "IMG_9.jpg", "IMG_3.JPG"], index)).toEqual({
      paths: ["/shoot/img_1.nef", "/shoot/ IMG_2.TIF", "/shoot/IMG_3.jpg"],
      found: 3,
    });
    expect(matchOriginals(["IMG_1.jpg", "IMG_1.png"], index)).toEqual({ paths: ["/shoot/img_1.nef"], found: 2 });
  });
});

describe("views and activity", () => {
  it.each<[string, Partial<Gallery>, string]>([
    ["picks known only from one person", { files: [file("A.jpg")], selection_by_email: [{ email: "x", selected_file_names: ["A.jpg"] }] }, "selected"],
    ["a submission time", { files: [file("A.jpg")], selection_submitted_at: "2026-12-01T10:00:00Z" }, "selected"],
    ["nothing picked", { files: [file("A.jpg")] }, "all"],
    ["delivered", { selection_status: "delivered", files: [file("A.jpg", true)] }, "edited"],
    ["finals without proofs", { edited_files: [file("F.jpg")] }, "edited"],
  ])("the default view: %s", (_, over, view) => {
    expect(shownView(viewsOf(g(over)), null)).toBe(view);
  });

  it("merges likes and downloads per person, newest first, with their counts", () => {
    const people = deliveryActivity(
      g({
        selection_status: "delivered",
        liked_by_email: [
          {
            email: "ada@x.test",
            liked_file_names: ["A.jpg", "B.jpg"],
            liked_at: "2026-12-03T10:00:00Z",
            likes: [
              { file_name: "A.jpg", liked_at: "2026-12-01T10:00:00Z" },
              { file_name: "B.jpg", liked_at: "2026-12-03T10:00:00Z" },
            ],
          },
        ],
        download_activity: [
          { email: "ada@x.test", file_names: ["A.jpg"], downloads: [{ file_names: ["A.jpg"], created_at: "2026-12-02T10:00:00Z" }] },
          { email: "bo@x.test", file_names: ["A.jpg", "B.jpg", "A.jpg"] },
        ],
      }),
    );
    expect(people.map((p) => [p.email, p.liked, p.downloads])).toEqual([
      ["ada@x.test", 2, 1],
      ["bo@x.test", 0, 3],
    ]);
    expect(people[0]?.events.map((e) => `${e.kind} ${e.fileName}`)).toEqual(["Liked B.jpg", "Downloaded A.jpg", "Liked A.jpg"]);
  });

  it("lists submissions newest first with their notes, and counts only notes with text", () => {
    const gallery = g({
      selection_by_email: [
        { email: "old@x.test", selected_file_names: ["A.jpg"], submitted_at: "2026-11-01T10:00:00Z", file_notes: [{ file_name: "A.jpg", note: "  " }] },
        {
          email: "new@x.test",
          selected_file_names: ["B.jpg", "C.jpg"],
          submitted_at: "2026-12-01T10:00:00Z",
          file_notes: [{ file_name: "B.jpg", note: "Crop tighter" }],
        },
      ],
    });
    const list = submissions(gallery);
    expect(list.map((x) => x.email)).toEqual(["new@x.test", "old@x.test"]);
    expect(list.map(submissionSummary)).toEqual(["2 photos picked · 1 note", "1 photo picked"]);
    expect(notesCount(gallery)).toBe(1);
  });

  it.each([
    [2, true, "This photo was already downloaded 2× and hearted by the client."],
    [1, false, "This photo was already downloaded 1×."],
    [0, true, "This photo was already hearted by the client."],
    [0, false, null],
  ] as const)("the large view of a photo downloaded %i times, liked %s", (downloads, liked, text) => {
    expect(alreadyText(downloads, liked)).toBe(text);
  });
});
