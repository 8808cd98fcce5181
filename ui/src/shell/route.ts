// What a window shows, from its address fragment.

export interface CoverEditorParams {
  selectionId: string;
  storageKey: string | null;
  streamUid: string | null;
  streamMp4Url: string | null;
  clientName: string | null;
  studioName: string;
  eventTitle: string;
  photoCount: number;
  focalX: number;
  focalY: number;
  colorTheme: string | null;
  themeBg: string;
  themeText: string;
  themeAccent: string;
  coverTemplate: string;
  font: string;
  isVideo: boolean;
  startSeconds: number;
}

export type WindowRoute = { kind: "cover-editor"; params: CoverEditorParams } | { kind: "album-editor"; sessionId: string } | { kind: "main" };

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

function num(q: URLSearchParams, key: string): number | null {
  const raw = q.get(key);
  if (raw === null || raw.trim() === "") return null;
  const n = Number(raw);
  return Number.isFinite(n) ? n : null;
}

export function parseRoute(hash: string): WindowRoute {
  const h = hash.startsWith("#") ? hash.slice(1) : hash;
  const qAt = h.indexOf("?");
  const path = qAt < 0 ? h : h.slice(0, qAt);
  const q = new URLSearchParams(qAt < 0 ? "" : h.slice(qAt + 1));
  if (path === "/cover-editor") {
    const selectionId = q.get("selectionId");
    const storageKey = q.get("storageKey");
    const streamUid = q.get("streamUid");
    if (selectionId && (storageKey || streamUid)) {
      return {
        kind: "cover-editor",
        params: {
          selectionId,
          storageKey: storageKey || null,
          streamUid: streamUid || null,
          streamMp4Url: q.get("streamMp4Url"),
          clientName: q.get("clientName"),
          studioName: q.get("studioName") || "Studio",
          eventTitle: q.get("eventTitle") || "Album",
          photoCount: Math.max(0, Math.floor(num(q, "photoCount") ?? 0)),
          focalX: clamp01(num(q, "focalX") ?? 0.5),
          focalY: clamp01(num(q, "focalY") ?? 0.5),
          colorTheme: q.get("colorTheme"),
          themeBg: q.get("themeBg") || "#FFFFFF",
          themeText: q.get("themeText") || "#1A1A1A",
          themeAccent: q.get("themeAccent") || "#0C5F47",
          coverTemplate: q.get("coverTemplate") || "classic",
          font: q.get("font") || "classic",
          isVideo: q.get("isVideo") === "1",
          startSeconds: Math.max(0, num(q, "startSeconds") ?? 0),
        },
      };
    }
  }
  if (path === "/album-editor") {
    const sessionId = q.get("sessionId");
    if (sessionId) return { kind: "album-editor", sessionId };
  }
  return { kind: "main" };
}
