export type { AlbumHistoryEntry, AlbumHistoryIndexEntry, AlbumSetup, EditorDocument, EditorSession, FocusTarget } from "./types";
export { readEditorSession, writeEditorSession } from "./editorSession";
export { editorTitle, editorUrl, handOverToEditor, openAlbumEditor, type HandOverFields } from "./openEditor";
