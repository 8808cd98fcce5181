import { afterEach, describe, expect, it, vi } from "vitest";
import { apiRequest, appPlatform } from "../src/service/api";
import { AUTH_TOKENS_KEY } from "../src/service/token";
import { installFakeHost, jsonResponse, makeToken, nowSeconds, routeFetch } from "./support/fakeHost";

describe("X-App-Platform", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["Linux x86_64", "desktop-linux"],
    ["Linux aarch64", "desktop-linux"],
    ["Linux", "desktop-linux"],
    ["Win32", "desktop-windows"],
    ["Windows", "desktop-windows"],
    ["MacIntel", "desktop-macos"],
    ["macOS", "desktop-macos"],
  ])("%s is reported as %s", (platform, header) => {
    expect(appPlatform(platform)).toBe(header);
  });

  it("a request from this platform says desktop-linux", async () => {
    const host = installFakeHost();
    host.store.set(AUTH_TOKENS_KEY, { token: makeToken({ exp: nowSeconds() + 600 }), refreshToken: "r" });
    vi.spyOn(navigator, "platform", "get").mockReturnValue("Linux x86_64");
    const seen = routeFetch(() => jsonResponse(200, {}));
    await apiRequest("/me");
    expect(seen[0]?.headers["x-app-platform"]).toBe("desktop-linux");
  });
});
