import { EditorPlaceholder } from "../EditorPlaceholder";
import type { CoverEditorParams } from "../route";

export default function CoverEditorWindow({ params }: { params: CoverEditorParams }) {
  return <EditorPlaceholder title="Cover editor" detail={params.eventTitle} />;
}
