import { beforeEach, describe, expect, it } from "vitest";
import { configureSettings } from "../../src/service/settings";
import { galleryLink, normaliseShareLink, shareMessage, sharePurpose } from "../../src/service/gallerySharing";

const SITE = "https://site.test";

beforeEach(() => configureSettings({ gallerySiteUrl: SITE }));

describe("gallery links", () => {
  it("encodes the booking code and gallery id, and marks the extra-deliverables link", () => {
    expect(galleryLink("AB 12/3")).toBe(`${SITE}/b/AB%2012%2F3`);
    expect(galleryLink("ABC", "g#1")).toBe(`${SITE}/b/ABC/events/g%231`);
    expect(galleryLink("ABC", "g1", { extra: true })).toBe(`${SITE}/b/ABC/events/g1?mode=extra`);
  });

  it.each([
    ["a share path on any host", "https://api.example.com/share/gallery/ABC/g1", `${SITE}/b/ABC/events/g1`],
    ["a share path with a trailing slash", "https://api.example.com/share/gallery/ABC/g1/", `${SITE}/b/ABC/events/g1`],
    ["a share path given without a host", "/share/gallery/ABC/g1", `${SITE}/b/ABC/events/g1`],
    ["a share path keeps its query", "https://x.test/share/gallery/ABC/g1?mode=extra", `${SITE}/b/ABC/events/g1?mode=extra`],
    ["a share path with encoded segments is encoded once", "https://x.test/share/gallery/A%20B/g1", `${SITE}/b/A%20B/events/g1`],
    ["the older site host moves to the gallery site", "https://pelgo.app/b/ABC?mode=extra#top", `${SITE}/b/ABC?mode=extra#top`],
    ["the older host in capitals", "https://WWW.PELGO.APP/studio/jo", `${SITE}/studio/jo`],
    ["a share path with a segment too many stays", "https://x.test/share/gallery/ABC/g1/more", "https://x.test/share/gallery/ABC/g1/more"],
    ["a share path without a gallery id stays", "https://x.test/share/gallery/ABC", "https://x.test/share/gallery/ABC"],
    ["another address stays", "https://elsewhere.test/b/ABC", "https://elsewhere.test/b/ABC"],
    ["a host that only ends like the older one stays", "https://notpelgo.app/b/ABC", "https://notpelgo.app/b/ABC"],
    ["text that is no address stays", "not a link", "not a link"],
  ])("%s", (_, given, expected) => {
    expect(normaliseShareLink(given)).toBe(expected);
  });
});

describe("share message", () => {
  const link = `${SITE}/b/ABC/events/g1`;

  it("greets a two-word client by the first word and ends with a known PIN", () => {
    expect(shareMessage({ clientName: "  Ada Lovelace ", purpose: "download", link, pin: "4821" })).toBe(
      `Hello Ada,\n\nHere is your link to download your pictures.\n\n${link}\n\nYou can use pin 4821 to download.`,
    );
  });

  it('greets "there" without a client name and leaves the PIN line out when none is known', () => {
    expect(shareMessage({ clientName: "", purpose: "review", link, pin: null })).toBe(`Hello there,\n\nHere is your link to review your pictures.\n\n${link}`);
  });

  it("ends every line with a carriage return and line feed on Windows", () => {
    expect(shareMessage({ clientName: null, purpose: "review", link, windows: true }).split("\r\n")).toHaveLength(5);
  });

  it.each([
    ["new", false, "review"],
    ["ready", false, "review"],
    ["edited", false, "download"],
    ["delivered", false, "download"],
    ["new", true, "download"],
  ] as const)("a %s gallery (finals %s) asks the client to %s", (status, finals, purpose) => {
    expect(sharePurpose(status, finals)).toBe(purpose);
  });
});
