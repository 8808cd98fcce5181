import { describe, expect, it } from "vitest";
import { SseParser, type SseEvent } from "../src/service/sse";

function parse(chunks: string[]): SseEvent[] {
  const out: SseEvent[] = [];
  const p = new SseParser((e) => out.push(e));
  for (const c of chunks) p.push(c);
  return out;
}

describe("SseParser", () => {
  it("reads named events, ids and JSON data; skips comments", () => {
    const events = parse([': keep-alive\n\nevent: notification\nid: 7\ndata: {"id":"n1","type":"x"}\n\n']);
    expect(events).toEqual([{ event: "notification", id: "7", data: { id: "n1", type: "x" } }]);
  });

  it("joins multi-line data with line feeds and falls back to text", () => {
    const events = parse(["data: first\ndata:second\ndata:   third\n\n"]);
    expect(events).toEqual([{ event: "message", id: null, data: "first\nsecond\nthird" }]);
  });

  it("parses JSON that spans data lines", () => {
    expect(parse(['data: {"a":\ndata: 1}\n\n'])[0]?.data).toEqual({ a: 1 });
  });

  it("handles CR LF line ends and lines split across chunks", () => {
    const events = parse(["event: notif", "ication\r\nda", 'ta: {"id":1}\r', "\n\r\n"]);
    expect(events).toEqual([{ event: "notification", id: null, data: { id: 1 } }]);
  });

  it("resets the event name after each dispatch but keeps the last id", () => {
    const events = parse(["event: ping\nid: 3\ndata: 1\n\ndata: 2\n\n"]);
    expect(events.map((e) => [e.event, e.id, e.data])).toEqual([
      ["ping", "3", 1],
      ["message", "3", 2],
    ]);
  });

  it("dispatches nothing for a blank line without data or before the blank line arrives", () => {
    expect(parse(["\n\nevent: x\n\n"])).toEqual([]);
    expect(parse(["data: pending\n"])).toEqual([]);
  });
});
