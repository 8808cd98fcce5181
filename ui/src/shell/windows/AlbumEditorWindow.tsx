// The album editor window: opens the album its hand-over record carries.
import { LoadingState } from "../../components/states";
import { AlbumEditor } from "../../albums/editor/AlbumEditor";
import { loadEditorSession } from "../../albums/editor/loadSession";
import { windows } from "../../host";
import { useServiceData } from "../../service/data/useServiceData";

export default function AlbumEditorWindow({ sessionId }: { sessionId: string }) {
  const opened = useServiceData(`album-editor:session:${sessionId}`, () => loadEditorSession(sessionId));
  if (opened.loading) return <LoadingState label="Loading editor…" />;
  if (!opened.data) {
    return (
      <div className="album-editor-missing" role="alert">
        <strong>Could not open album</strong>
        <span className="muted">Editor session not found — try generating again from the Designer tab</span>
        <button type="button" className="btn secondary" onClick={() => void windows.close()}>
          Close
        </button>
      </div>
    );
  }
  return <AlbumEditor session={opened.data.session} document={opened.data.document} />;
}
