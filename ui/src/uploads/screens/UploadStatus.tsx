// The window's view of the upload road: the preparation or progress panel, the corner card
// while it is hidden, the summary when done, and the count on the application's icon.
import { useEffect, useRef, useState } from "react";
import { windows } from "../../host";
import type { UploadManager } from "../UploadManager";
import { useUploadManager } from "../useUploadManager";
import { pendingTransfers, isPreparing } from "./panelRows";
import { CornerCard, PreparingPanel, UploadPanel } from "./UploadPanel";
import { UploadSummary } from "./UploadSummary";
import "./uploads.css";

export interface UploadStatusProps {
  /** The window's manager unless given. */
  manager?: UploadManager;
  /** Opens the gallery and its file dialog. */
  onUploadMore?: (galleryId: string) => void;
  /** A finished upload changes the profile's counts. */
  onFinished?: () => void;
}

export function UploadStatus({ manager, onUploadMore, onFinished }: UploadStatusProps) {
  const upload = useUploadManager(manager);
  const [hidden, setHidden] = useState(false);
  useBadge(pendingTransfers(upload.files));
  const finished = upload.isComplete && upload.stats.failed === 0 && upload.stats.total > 0;
  const wasFinished = useRef(finished);
  useEffect(() => {
    if (finished && !wasFinished.current) onFinished?.();
    wasFinished.current = finished;
  }, [finished, onFinished]);
  // A new upload shows its panel again.
  const running = upload.isUploading;
  useEffect(() => {
    if (running) setHidden(false);
  }, [running]);

  if (finished) {
    const galleryId = upload.uploadTarget?.eventId;
    return (
      <UploadSummary
        upload={upload}
        onDone={() => void upload.dismiss()}
        onUploadMore={
          galleryId && onUploadMore
            ? () => {
                void upload.dismiss();
                onUploadMore(galleryId);
              }
            : undefined
        }
      />
    );
  }
  if (upload.files.length === 0 && !isPreparing(upload)) return null;
  if (hidden) return <CornerCard upload={upload} onOpen={() => setHidden(false)} />;
  if (isPreparing(upload)) return <PreparingPanel status={upload.preparingStatus} onHide={() => setHidden(true)} />;
  return <UploadPanel upload={upload} onHide={() => setHidden(true)} />;
}

/** Sets the icon's count when it changes; 0 clears it. */
function useBadge(count: number): void {
  const shown = useRef(0);
  useEffect(() => {
    if (count === shown.current) return;
    shown.current = count;
    windows.setBadgeCount(count).catch((e: unknown) => console.warn("[uploads] setting the badge failed:", e));
  }, [count]);
}
