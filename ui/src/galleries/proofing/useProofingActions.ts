// The gallery menu's proofing entries: copying picked or liked names, the name format, and
// opening the current view's photos in an editor.
import { useCallback, useState } from "react";
import type { MenuEntry } from "../../components/Menu";
import { clipboard } from "../../host";
import type { Gallery, GalleryFile } from "../../service/endpoints/galleries";
import { useToast } from "../../lib/toast";
import { isVideo } from "../../service/galleryImages";
import { likedNames, pickedNames } from "../../service/galleryPicks";
import { likedByPerson, pickedByPerson } from "./activity";
import { EDITORS, type EditorId } from "../../host/editors";
import { COPY_FORMATS, copiedMessage, joinNames, readCopyFormat, storeCopyFormat, type CopyFormat, type NameKind } from "./fileNames";
import { changeOriginalsFolder, openPhotosIn, setLightroomCatalog, type Outcome } from "./openPicks";

/** What the name-copy entries copy: picks, or for a delivered gallery what the client liked. */
function nameList(g: Gallery) {
  const delivered = g.selection_status === "delivered";
  return delivered
    ? { kind: "liked file names" as NameKind, names: likedNames(g), persons: likedByPerson(g) }
    : { kind: "file names" as NameKind, names: pickedNames(g), persons: pickedByPerson(g) };
}

export function useProofingActions(gallery: Gallery, viewFiles: readonly GalleryFile[]): MenuEntry[] {
  const toast = useToast();
  const [format, setFormat] = useState<CopyFormat>(readCopyFormat);
  const [busy, setBusy] = useState<"copy" | "open" | "choose" | null>(null);
  const show = useCallback((o: Outcome | null) => o && toast(o.text, o.tone), [toast]);

  const copy = async (names: string[], kind: NameKind, email?: string) => {
    setBusy("copy");
    try {
      await clipboard.writeText(joinNames(names, format));
      toast(copiedMessage(names.length, kind, format, email), "success");
    } catch {
      toast("Failed to copy file names", "error");
    } finally {
      setBusy(null);
    }
  };
  const run = async (what: "open" | "choose", work: () => Promise<Outcome | null>) => {
    setBusy(what);
    try {
      show(await work());
    } finally {
      setBusy(null);
    }
  };

  const { kind, names, persons } = nameList(gallery);
  const entries: MenuEntry[] = [];
  if (names.length > 0) {
    entries.push({
      label: busy === "copy" ? "Copying…" : `Copy ${persons.length > 1 ? "all " : ""}${kind}`,
      disabled: busy !== null,
      onSelect: () => void copy(names, kind),
    });
    if (persons.length > 0) {
      entries.push({
        label: `Copy per person (${persons.length})`,
        disabled: busy !== null,
        items: persons.map((p) => ({ label: p.email, onSelect: () => void copy(p.names, kind, p.email) })),
      });
    }
    entries.push({
      label: "Filename copy format",
      items: COPY_FORMATS.map((f) => ({
        label: f.label,
        checked: f.value === format,
        onSelect: () => {
          setFormat(f.value);
          storeCopyFormat(f.value);
        },
      })),
    });
  }
  const hasFiles = (gallery.files?.length ?? 0) + (gallery.edited_files?.length ?? 0) > 0;
  if (hasFiles) {
    const photos = viewFiles.filter((f) => !isVideo(f)).map((f) => f.file_name);
    const open = (id: EditorId) => void run("open", () => openPhotosIn(id, gallery._id, photos));
    entries.push({
      label: busy === "open" ? "Opening…" : "Open in",
      disabled: busy !== null,
      items: [
        ...EDITORS.map((e) => ({ label: e.name, onSelect: () => open(e.id) })),
        { label: "Choose catalog…", onSelect: () => void run("choose", () => setLightroomCatalog(gallery._id)) },
      ],
    });
    entries.push({ label: "Change originals folder", disabled: busy !== null, onSelect: () => void run("choose", () => changeOriginalsFolder(gallery._id)) });
  }
  return entries;
}
