import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError, apiRequest, apiRequestLong } from "../src/service/api";
import { ALBUM_TIMEOUT_MESSAGE, errorForStatus, failureText } from "../src/service/errors";
import { AUTH_TOKENS_KEY, SESSION_EXPIRED_EVENT } from "../src/service/token";
import { installFakeHost, jsonResponse, makeToken, nowSeconds, routeFetch, type FakeHost } from "./support/fakeHost";

const long = "x".repeat(400);
const ALBUM = "/bookings/b1/albums/a1/generate";

/** A fetch that never answers and fails with `message` once its signal aborts. */
function hangUntilAborted(message: string): void {
  globalThis.fetch = (_u: RequestInfo | URL, init?: RequestInit) =>
    new Promise((_res, rej) => init?.signal?.addEventListener("abort", () => rej(new DOMException(message, "AbortError"))));
}

describe("error from a failed answer", () => {
  it.each([
    ["JSON message only", "/clients", 404, JSON.stringify({ message: "Client not found" }), "Client not found"],
    ["error wins over message", "/clients", 400, JSON.stringify({ error: "Bad", message: "Other" }), "Bad"],
    ["empty error falls to message", "/clients", 400, JSON.stringify({ error: "", message: "M" }), "M"],
    ["plain text is cut to 280", "/clients", 500, `  ${long}  `, `API error 500: ${"x".repeat(280)}`],
    ["JSON without either is raw", "/clients", 422, '{"detail":"no"}', 'API error 422: {"detail":"no"}'],
    ["empty body", "/clients", 500, "", "API error 500"],
    ["504 on an album path", ALBUM, 504, "", ALBUM_TIMEOUT_MESSAGE],
    ["408 on an album path", "/albums", 408, "upstream", ALBUM_TIMEOUT_MESSAGE],
    ["504 elsewhere", "/clients", 504, "", "API error 504"],
    ["502 on an album path", ALBUM, 502, '{"message":"x"}', "Album layout failed on the server — a fallback layout may have been used. Try generating again."],
    ["missing analysis", ALBUM, 422, '{"missing_analysis":[1,2]}', "2 photo(s) still need analysis. Wait for analysis to finish or run Analyze again."],
    ["failed analysis", "/album/x", 422, '{"failed_analysis":["a"]}', "Analysis failed for 1 photo(s). Retry with reanalyze enabled."],
    ["missing photo ids", ALBUM, 422, '{"missing_photo_ids":["a","b","c"]}', "3 selected photo(s) are invalid or missing. Refresh the photo picker."],
    [
      "too many photos with selected",
      ALBUM,
      400,
      '{"code":"TOO_MANY_PHOTOS","max":150,"selected":212}',
      "Album generation supports up to 150 photos — you selected 212. Deselect some photos and try again.",
    ],
    [
      "too many photos, default max",
      ALBUM,
      400,
      '{"code":"TOO_MANY_PHOTOS"}',
      "Album generation supports up to 200 photos. Deselect some photos and try again.",
    ],
    ["album message before error", ALBUM, 400, '{"message":"m","error":"e"}', "m"],
    ["album plain text", ALBUM, 500, "boom", "API error 500: boom"],
    ["a path with 'albums' later is no album path", "/photo-albums-x", 504, "", "API error 504"],
  ])("%s", (_name, path, status, body, message) => {
    const e = errorForStatus(path, status, body);
    expect(e.message).toBe(message);
    if (message !== ALBUM_TIMEOUT_MESSAGE) {
      expect(e).toBeInstanceOf(ApiError);
      expect((e as ApiError).status).toBe(status);
    }
  });

  it("copies code, emailHint and rejected files", () => {
    const e = errorForStatus(
      "/uploads/complete",
      409,
      JSON.stringify({
        error: "Some files were rejected",
        code: "REJECTED",
        emailHint: "a***@b.com",
        rejected_files: [{ name: "a.jpg", error: "too large" }],
      }),
    ) as ApiError;
    expect(e.name).toBe("ApiError");
    expect(e.code).toBe("REJECTED");
    expect(e.emailHint).toBe("a***@b.com");
    expect(e.rejectedFiles).toEqual([{ name: "a.jpg", error: "too large" }]);
  });

  it("failure text: message, error, raw text, then the status", () => {
    expect(failureText(400, '{"message":"m","error":"e"}')).toBe("m");
    expect(failureText(400, '{"error":"e"}')).toBe("e");
    expect(failureText(502, "Bad gateway")).toBe("Bad gateway");
    expect(failureText(502, "")).toBe("Request failed (502)");
  });
});

describe("requests against a failing service", () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost();
    host.store.set(AUTH_TOKENS_KEY, { token: makeToken({ exp: nowSeconds() + 600 }), refreshToken: "r" });
  });

  it("a 401 deletes the session and announces the expiry before raising", async () => {
    routeFetch(() => jsonResponse(401, { error: "Unauthorized" }));
    const expired = vi.fn();
    window.addEventListener(SESSION_EXPIRED_EVENT, expired);
    await expect(apiRequest("/me")).rejects.toMatchObject({ status: 401, message: "Unauthorized" });
    expect(host.store.has(AUTH_TOKENS_KEY)).toBe(false);
    expect(expired).toHaveBeenCalled();
    window.removeEventListener(SESSION_EXPIRED_EVENT, expired);
  });

  it("apiRequestLong: its own timer gives the time-out message", async () => {
    hangUntilAborted("aborted");
    await expect(apiRequestLong(ALBUM, { method: "POST" }, 20)).rejects.toThrow("Request timed out — try again or use fewer photos");
  });

  it("apiRequestLong: a caller's abort passes unchanged; an aborted signal fails at once", async () => {
    hangUntilAborted("stopped by caller");
    const c = new AbortController();
    const p = apiRequestLong(ALBUM, { signal: c.signal }, 10_000);
    setTimeout(() => c.abort(), 5);
    await expect(p).rejects.toThrow("stopped by caller");

    const done = new AbortController();
    done.abort();
    await expect(apiRequestLong(ALBUM, { signal: done.signal })).rejects.toThrow("The operation was aborted.");
  });

  it.each([
    [
      "type error on an album path",
      ALBUM,
      new TypeError("Load failed"),
      "Connection lost while generating — the server may still be working. Wait a minute and try again.",
    ],
    [
      "'Failed to fetch' on an album path",
      ALBUM,
      new Error("FAILED TO FETCH"),
      "Connection lost while generating — the server may still be working. Wait a minute and try again.",
    ],
    ["network failure elsewhere", "/clients", new TypeError("Load failed"), "Load failed"],
  ])("apiRequestLong: %s", async (_n, path, error, message) => {
    globalThis.fetch = () => Promise.reject(error);
    await expect(apiRequestLong(path, {}, 10_000)).rejects.toThrow(message);
  });

  it("apiRequestLong passes service errors through", async () => {
    routeFetch(() => jsonResponse(422, { missing_photo_ids: ["a"] }));
    await expect(apiRequestLong(ALBUM)).rejects.toThrow("1 selected photo(s) are invalid or missing. Refresh the photo picker.");
  });
});
