import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Gallery } from "../../src/service/endpoints/galleries";
import { ToastHost } from "../../src/shell/Toast";
import { GalleryUploads } from "../../src/uploads/screens/GalleryUploads";
import type { UploadAccess } from "../../src/uploads/screens/uploadTypes";
import { UploadManager } from "../../src/uploads/UploadManager";
import { road } from "./harness";

afterEach(cleanup);

const own: UploadAccess = { own: true, canUploadSelection: false, canUploadEdited: false };
const none: UploadAccess = { own: false, canUploadSelection: false, canUploadEdited: false };
const gallery: Gallery = { _id: "g1", booking_id: "b1", event_title: "Ceremony", selection_status: "new", files: [] };

describe("picking files for a gallery", () => {
  it.each<[string, () => unknown, Gallery, UploadAccess, string]>([
    ["nothing usable in the drop", () => [], gallery, own, "No supported photos or videos found"],
    [
      "the drop cannot be read",
      () => {
        throw new Error("denied");
      },
      gallery,
      own,
      "Could not read dropped files",
    ],
    [
      "unsupported files",
      () => [
        { name: "a.jpg", path: "/d/a.jpg", size: 1 },
        { name: "notes.txt", path: "/d/notes.txt", size: 1 },
        { name: "b.doc", path: "/d/b.doc", size: 1 },
      ],
      gallery,
      own,
      "Unsupported file type: notes.txt, b.doc",
    ],
    [
      "a gallery without a booking",
      () => [{ name: "a.jpg", path: "/d/a.jpg", size: 1 }],
      { ...gallery, booking_id: undefined },
      own,
      "This gallery is not linked to a booking yet",
    ],
    ["a shared booking without upload rights", () => [{ name: "a.jpg", path: "/d/a.jpg", size: 1 }], gallery, none, "You don't have permission to upload here"],
  ])("a drop on the zone: %s", async (_label, collect, g, access, toast) => {
    const r = road({ collect_upload_paths: collect });
    const m = new UploadManager();
    render(
      <ToastHost>
        <GalleryUploads gallery={g} access={access} studioName="Studio" formatMoney={String} empty manager={m} />
      </ToastHost>,
    );
    await act(async () => r.host.emit("drag-drop://drop", { paths: ["/d"], position: { x: 0, y: 0 } }));
    expect(await screen.findByText(toast)).toBeTruthy();
    expect(r.calls("collect_upload_paths")).toEqual([{ paths: ["/d"] }]);
    expect(r.to("/uploads/presign")).toEqual([]);
  });

  it("a drop of photos on an own booking asks where they go", async () => {
    const r = road({ collect_upload_paths: () => [{ name: "a.jpg", path: "/d/a.jpg", size: 10 }] });
    render(
      <ToastHost>
        <GalleryUploads gallery={gallery} access={own} studioName="Studio" formatMoney={String} empty manager={new UploadManager()} />
      </ToastHost>,
    );
    await act(async () => r.host.emit("drag-drop://drop", { paths: ["/d"], position: { x: 0, y: 0 } }));
    expect((await screen.findByRole("dialog", { name: "Where should these go?" })).textContent).toContain(
      "1 file. Proofs to choose from, or finals to download.",
    );
  });
});
