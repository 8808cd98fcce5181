// Server-Sent Events: a line parser fed with decoded text chunks, and a reader over a fetch body.

export interface SseEvent {
  event: string;
  data: unknown;
  id: string | null;
}

export class SseParser {
  private buffer = "";
  private eventName = "message";
  private dataLines: string[] = [];
  private lastId: string | null = null;

  constructor(private readonly onEvent: (e: SseEvent) => void) {}

  /** Feeds a chunk; only complete lines are processed, the rest waits for the next chunk. */
  push(chunk: string): void {
    this.buffer += chunk;
    let nl: number;
    while ((nl = this.buffer.indexOf("\n")) >= 0) {
      const raw = this.buffer.slice(0, nl);
      this.buffer = this.buffer.slice(nl + 1);
      this.line(raw.endsWith("\r") ? raw.slice(0, -1) : raw);
    }
  }

  private line(line: string): void {
    if (line === "") {
      this.dispatch();
      return;
    }
    if (line.startsWith(":")) return;
    const colon = line.indexOf(":");
    const field = colon < 0 ? line : line.slice(0, colon);
    const value = colon < 0 ? "" : line.slice(colon + 1).replace(/^ +/, "");
    if (field === "event") this.eventName = value || "message";
    else if (field === "data") this.dataLines.push(value);
    else if (field === "id") this.lastId = value;
  }

  private dispatch(): void {
    if (this.dataLines.length > 0) {
      const text = this.dataLines.join("\n");
      let data: unknown;
      try {
        data = JSON.parse(text);
      } catch {
        data = text;
      }
      this.onEvent({ event: this.eventName, data, id: this.lastId });
    }
    this.eventName = "message";
    this.dataLines = [];
  }
}

/** Opens an SSE stream and reads it until it ends or `signal` aborts; rejects on failure. */
export async function readEventStream(url: string, token: string, signal: AbortSignal, onOpen: () => void, onEvent: (e: SseEvent) => void): Promise<void> {
  const res = await fetch(url, {
    headers: { Accept: "text/event-stream", Authorization: `Bearer ${token}` },
    cache: "no-store",
    signal,
  });
  if (!res.ok || !res.body) throw new Error(`SSE failed (${res.status})`);
  onOpen();
  const parser = new SseParser(onEvent);
  const reader = res.body.pipeThrough(new TextDecoderStream()).getReader();
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    parser.push(value);
  }
}
