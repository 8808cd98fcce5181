import { EditorPlaceholder } from "../EditorPlaceholder";

export default function AlbumEditorWindow({ sessionId }: { sessionId: string }) {
  return <EditorPlaceholder title="Album editor" detail={`Session ${sessionId}`} />;
}
