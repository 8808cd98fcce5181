// A signed-in window for the upload road: a fake host whose commands the test scripts, and a
// recording service whose answers the test routes by path.
import { jsonResponse } from "../support/fakeHost";
import { recordRequests, signedInHost, type Sent } from "../endpoints/recorder";
import type { QueueEntry } from "../../src/uploads/types";

export type Handler = (args: Record<string, unknown>) => unknown;

export interface Road {
  host: ReturnType<typeof signedInHost>;
  sent: Sent[];
  /** Requests to one service path, in order. */
  to: (path: string) => Sent[];
  /** Host calls of one command, in order. */
  calls: (cmd: string) => Record<string, unknown>[];
  /** Answers of the service by path; a path without one answers `{}`. */
  routes: Record<string, (body: Record<string, unknown>) => unknown>;
  stored: () => { files: QueueEntry[]; savedAt: number } | undefined;
}

export function road(commands: Record<string, Handler> = {}): Road {
  const host = signedInHost();
  Object.assign(host.handlers, {
    upload_file: (a: Record<string, unknown>) => ({ file_id: a.fileId, success: true, error: null }),
    cleanup_temp_files: () => null,
    sweep_temp_files: () => 0,
    ...commands,
  });
  const routes: Road["routes"] = {};
  const sent = recordRequests((r) => {
    const route = routes[r.path];
    if (!route) return jsonResponse(200, {});
    try {
      return jsonResponse(200, route((r.body ?? {}) as Record<string, unknown>));
    } catch (e) {
      return jsonResponse(500, { message: e instanceof Error ? e.message : String(e) });
    }
  });
  return {
    host,
    sent,
    routes,
    to: (path) => sent.filter((s) => s.path === path),
    calls: (cmd) => host.calls.filter((c) => c.cmd === cmd).map((c) => c.args ?? {}),
    stored: () => host.store.get("upload_queue") as { files: QueueEntry[]; savedAt: number } | undefined,
  };
}

let serial = 0;

export function entry(over: Partial<QueueEntry> = {}): QueueEntry {
  serial += 1;
  return {
    id: `e${serial}`,
    name: `photo-${serial}.jpg`,
    path: `/photos/photo-${serial}.jpg`,
    size: 1000,
    presignedUrl: `http://storage.test/put/${serial}`,
    contentType: "image/jpeg",
    mimeType: "image/jpeg",
    storageKey: `key-${serial}`,
    sessionUploadId: "session-1",
    status: "queued",
    bytesSent: 0,
    attempts: 0,
    uploadType: "selection",
    uploadMethod: "single",
    ...over,
  };
}

/** A promise the test resolves by hand. */
export function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((a) => (resolve = a));
  return { promise, resolve };
}

/** Lets every pending promise chain run (host calls, fetch answers, store writes). */
export async function settle(rounds = 20): Promise<void> {
  for (let i = 0; i < rounds; i++) await new Promise<void>((r) => queueMicrotask(r));
}

export const MB = 1024 * 1024;
