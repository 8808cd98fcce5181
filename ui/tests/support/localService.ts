/// <reference types="node" />
// A small studio service on 127.0.0.1 for tests that go through the real request wrapper.
import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { configureSettings } from "../../src/service/settings";
import { installFakeHost, makeToken, nowSeconds, type FakeHost } from "./fakeHost";

export interface Call {
  method: string;
  path: string;
  body: string;
}

export type Answer = { status: number; body?: unknown };
export type Handler = (call: Call) => Answer | Promise<Answer>;

export interface LocalService {
  url: string;
  calls: Call[];
  /** Answers by "METHOD /path" (query included); anything else is 404. */
  routes: Map<string, Handler>;
  /** Points the interface's settings at this service (again, after a fake host reset them). */
  point: () => void;
  /**
   * Starts a new run: later requests go under a new address prefix, and a request still
   * arriving from an earlier run (a test that ended with one under way) is neither recorded
   * nor routed.
   */
  nextRun: () => void;
  close: () => Promise<void>;
}

const read = (req: IncomingMessage) =>
  new Promise<string>((resolve) => {
    let text = "";
    req.on("data", (c: Buffer) => (text += c.toString()));
    req.on("end", () => resolve(text));
  });

/** Starts the service and points the interface's settings at it. */
export async function startLocalService(): Promise<LocalService> {
  const routes = new Map<string, Handler>();
  const calls: Call[] = [];
  let run = 0;
  const server: Server = createServer((req, res) => {
    const prefixed = /^\/run(\d+)(.*)$/.exec(req.url ?? "/");
    if (prefixed && Number(prefixed[1]) !== run) {
      req.resume();
      res.writeHead(410).end();
      return;
    }
    const rest = prefixed ? prefixed[2] || "/" : (req.url ?? "/");
    const path = rest.startsWith("/") ? rest : `/${rest}`;
    void (async () => {
      const call = { method: req.method ?? "GET", path, body: await read(req) };
      calls.push(call);
      const handler = routes.get(`${call.method} ${call.path}`);
      const answer = handler ? await handler(call) : { status: 404, body: { error: "not here" } };
      res.writeHead(answer.status, { "Content-Type": "application/json" });
      res.end(answer.body === undefined ? "" : JSON.stringify(answer.body));
    })();
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  const point = () => configureSettings({ serviceUrl: `${url}/run${run}`, imageHostUrl: "http://127.0.0.1:9", gallerySiteUrl: url, videoUrl: url });
  point();
  return {
    url,
    calls,
    routes,
    point,
    nextRun: () => {
      run += 1;
      point();
    },
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

/** A fresh fake host signed in for an hour, pointed at `service`, whose routes and calls are cleared. */
export function signInAgainst(service: LocalService): FakeHost {
  const host = installFakeHost();
  host.store.set("auth_tokens", { token: makeToken({ exp: nowSeconds() + 3600 }), refreshToken: "r" });
  service.nextRun();
  service.routes.clear();
  service.calls.length = 0;
  return host;
}
