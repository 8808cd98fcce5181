// The client's notes on their picks, per file, each with who wrote it.
import { SidePanel } from "../../components/Dialog";
import { EmptyState } from "../../components/states";
import type { Gallery } from "../../service/endpoints/galleries";
import { clientHasPicked } from "../../service/galleryPicks";
import { notesByFile } from "./activity";

export function NotesPanel({
  gallery,
  open,
  onOpenChange,
  onOpenFile,
}: {
  gallery: Gallery;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onOpenFile: (name: string) => void;
}) {
  const files = [...notesByFile(gallery).values()];
  return (
    <SidePanel open={open} onOpenChange={onOpenChange} title="Client notes">
      <div className="activity" data-testid="notes-panel">
        {!clientHasPicked(gallery) ? (
          <EmptyState title="The client hasn't picked any photos yet." />
        ) : files.length === 0 ? (
          <EmptyState title="No notes from the client" />
        ) : (
          <ul className="activity-people">
            {files.map((f) => (
              <li key={f.fileName} className="activity-person">
                <button type="button" className="activity-file" onClick={() => onOpenFile(f.fileName)}>
                  {f.fileName}
                </button>
                <ul className="note-list">
                  {f.notes.map((n, i) => (
                    <li key={i}>
                      <span className="muted small">{n.email}</span>
                      <p>{n.note}</p>
                    </li>
                  ))}
                </ul>
              </li>
            ))}
          </ul>
        )}
      </div>
    </SidePanel>
  );
}
