// A signed-in window whose requests are recorded instead of sent, and a table test over them.
import { beforeEach, expect, it } from "vitest";
import { AUTH_TOKENS_KEY } from "../../src/service/token";
import { SERVICE, installFakeHost, jsonResponse, makeToken, nowSeconds, type FakeHost } from "../support/fakeHost";

export interface Sent {
  method: string;
  path: string;
  body: unknown;
  headers: Headers;
  keepalive: boolean;
  signal: AbortSignal | null;
}

/** A JSON body parsed; form data as [name, value or file name] pairs. */
function readBody(body: BodyInit | null | undefined): unknown {
  if (body === undefined || body === null) return undefined;
  if (typeof body === "string") return JSON.parse(body) as unknown;
  if (body instanceof FormData) {
    return [...body.entries()].map(([k, v]) => [k, typeof v === "string" ? v : v.name]);
  }
  throw new Error(`unexpected body of type ${typeof body}`);
}

/**
 * Replaces `fetch`: every request is recorded and answered by `answer` (an empty JSON object
 * unless told otherwise). Paths are given relative to the service address.
 */
export function recordRequests(answer: (r: Sent) => Response | Promise<Response> = () => jsonResponse(200, {})): Sent[] {
  const sent: Sent[] = [];
  globalThis.fetch = async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = input instanceof Request ? input.url : input.toString();
    const r: Sent = {
      method: init.method ?? "GET",
      path: url.startsWith(SERVICE) ? url.slice(SERVICE.length) : url,
      body: readBody(init.body),
      headers: new Headers(init.headers),
      keepalive: init.keepalive === true,
      signal: init.signal ?? null,
    };
    sent.push(r);
    return answer(r);
  };
  return sent;
}

export function signedInHost(): FakeHost {
  const host = installFakeHost();
  host.store.set(AUTH_TOKENS_KEY, { token: makeToken({ exp: nowSeconds() + 3600 }), refreshToken: "refresh-1" });
  return host;
}

export interface Row {
  call: () => Promise<unknown>;
  method: string;
  path: string;
  body?: unknown;
  /** The JSON the service answers; an empty object by default. */
  answer?: unknown;
}

export const row = (call: () => Promise<unknown>, method: string, path: string, body?: unknown, answer?: unknown): Row => ({
  call,
  method,
  path,
  body,
  answer,
});

/** Each row's function sends exactly one request with the row's method, path and query, and body. */
export function catalogueTable(rows: Row[]): void {
  beforeEach(() => {
    signedInHost();
  });
  it.each(rows.map((r) => [`${r.method} ${r.path}`, r] as const))("%s", async (_label, r) => {
    const sent = recordRequests(() => jsonResponse(200, r.answer ?? {}));
    await r.call();
    expect(sent.map((s) => ({ method: s.method, path: s.path, body: s.body }))).toEqual([{ method: r.method, path: r.path, body: r.body }]);
  });
}
