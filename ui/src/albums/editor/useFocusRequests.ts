// Requests from the main window to show a spread of an album: answered for this window's album
// only, so the main window knows whether this window shows it.
import { useEffect, useRef } from "react";
import { events } from "../../host";

export interface FocusRequest {
  spreadKey?: string;
  openFeedback?: boolean;
}

export const FOCUS_REQUEST_EVENT = "album-editor:focus-request";
export const FOCUS_ACK_EVENT = "album-editor:focus-ack";

const text = (v: unknown): string | undefined => (typeof v === "string" && v !== "" ? v : undefined);

export function useFocusRequests(albumId: string | undefined, onFocus: (request: FocusRequest) => void): void {
  const handler = useRef(onFocus);
  useEffect(() => {
    handler.current = onFocus;
  });
  useEffect(
    () =>
      events.listen(FOCUS_REQUEST_EVENT, (payload) => {
        const p = typeof payload === "object" && payload !== null ? (payload as Record<string, unknown>) : {};
        const requestId = text(p.requestId);
        if (!requestId) return;
        const handled = albumId !== undefined && p.albumId === albumId;
        if (handled) handler.current({ spreadKey: text(p.spreadKey), openFeedback: p.openFeedback === true });
        events.emit(FOCUS_ACK_EVENT, { requestId, handled }).catch((e: unknown) => console.error("[album-editor] focus answer failed", e));
      }),
    [albumId],
  );
}
