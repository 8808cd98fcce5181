// Opening a gallery's photos in the photographer's editor: find their originals in the
// gallery's originals folder (asked for once and remembered) and start the editor with them.
import { hasHost } from "../../host";
import { storeKeys } from "../../service/keys";
import { storeGet, storeSet } from "../../service/store";
import { DESKTOP_ONLY, openFolderDialog } from "../../host/files";
import { collectUploadPaths } from "../../host/uploadCommands";
import { s } from "../../lib/plural";
import { EDITORS, chooseLightroomCatalog, openInEditor, type EditorId } from "../../host/editors";
import { indexOriginals, matchOriginals } from "./originals";

export interface Outcome {
  tone: "success" | "error";
  text: string;
}

const fail = (text: string): Outcome => ({ tone: "error", text });
const errorText = (e: unknown, fallback: string) => (e instanceof Error && e.message.trim() ? e.message : fallback);

/** The stored originals folder, or one asked for now and stored; null when the user cancelled. */
async function originalsFolder(galleryId: string): Promise<string | null> {
  const stored = await storeGet(storeKeys.originalsFolder(galleryId));
  if (stored) return stored;
  const chosen = await openFolderDialog();
  if (chosen) await storeSet(storeKeys.originalsFolder(galleryId), chosen);
  return chosen;
}

export async function openPhotosIn(editor: EditorId, galleryId: string, fileNames: readonly string[]): Promise<Outcome> {
  const name = EDITORS.find((e) => e.id === editor)?.name ?? editor;
  if (!hasHost()) return fail(DESKTOP_ONLY);
  if (fileNames.length === 0) return fail(`No photos to open in ${name}`);
  try {
    const folder = await originalsFolder(galleryId);
    if (!folder) return fail("No folder selected");
    const { paths, found } = matchOriginals(fileNames, indexOriginals(await collectUploadPaths([folder])));
    if (paths.length === 0) return fail(`No matching files found in ${folder}`);
    const catalog = editor === "lightroom" ? ((await storeGet(storeKeys.lightroomCatalog(galleryId))) ?? undefined) : undefined;
    await openInEditor(editor, paths, catalog);
    const total = fileNames.length;
    return {
      tone: "success",
      text: found === total ? `Opened ${total} photo${s(total)} in ${name}` : `Opened ${found} of ${total} — the rest weren't found in ${folder}`,
    };
  } catch (e) {
    return fail(errorText(e, `Could not open in ${name}`));
  }
}

/** Asks for a Lightroom catalog and remembers it for the gallery; null when cancelled. */
export async function setLightroomCatalog(galleryId: string): Promise<Outcome | null> {
  if (!hasHost()) return fail(DESKTOP_ONLY);
  try {
    const path = await chooseLightroomCatalog();
    if (!path) return null;
    await storeSet(storeKeys.lightroomCatalog(galleryId), path);
    return { tone: "success", text: "Lightroom catalog set — photos will import into it" };
  } catch {
    return fail("Could not set Lightroom catalog");
  }
}

/** Asks for the originals folder anew and remembers it; null when cancelled. */
export async function changeOriginalsFolder(galleryId: string): Promise<Outcome | null> {
  if (!hasHost()) return fail(DESKTOP_ONLY);
  try {
    const folder = await openFolderDialog();
    if (!folder) return null;
    await storeSet(storeKeys.originalsFolder(galleryId), folder);
    return { tone: "success", text: `Originals folder set to ${folder}` };
  } catch {
    return fail("Could not set originals folder");
  }
}
