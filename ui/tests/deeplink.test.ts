import { describe, expect, it } from "vitest";
import { parseDeepLink } from "../src/service/deeplink";

describe("parseDeepLink", () => {
  it.each([
    ["token pair", "pelgo://auth?token=a.b.c&refresh_token=r1", { kind: "tokens", token: "a.b.c", refreshToken: "r1", state: null }],
    ["pair wins over code", "pelgo://auth/callback?code=c&token=t&refresh_token=r", { kind: "tokens", token: "t", refreshToken: "r", state: null }],
    ["code only", "pelgo://auth?code=xyz", { kind: "code", code: "xyz", state: null }],
    ["code with its state", "pelgo://auth?code=xyz&state=s-1", { kind: "code", code: "xyz", state: "s-1" }],
    ["token without refresh is no pair", "pelgo://auth?token=t", null],
    ["invite by host", "pelgo://invite?token=inv1", { kind: "invite", token: "inv1" }],
    ["invite by path", "pelgo:///invite/?token=inv2", { kind: "invite", token: "inv2" }],
    ["invite by path with a host", "pelgo://app/invite?token=inv3", { kind: "invite", token: "inv3" }],
    ["invite without token", "pelgo://invite", null],
    ["other host with token only", "pelgo://open?token=t", null],
    ["encoded values are decoded", "pelgo://auth?code=a%2Bb%3D", { kind: "code", code: "a+b=", state: null }],
    ["unparseable", "not a url", null],
    ["empty", "", null],
  ])("%s", (_name, address, expected) => {
    expect(parseDeepLink(address)).toEqual(expected);
  });
});
