import { describe, expect, it, vi } from "vitest";
import { giveAlert, type AlertChannels } from "../src/shell/notifications/alert";
import { formatSize } from "../src/shell/updates/AppUpdaterProvider";

function channels(focused: boolean): AlertChannels & { chimes: number; desktops: [string, string][] } {
  const c = {
    chimes: 0,
    desktops: [] as [string, string][],
    windowFocused: () => focused,
    chime: () => void c.chimes++,
    desktop: vi.fn(async (t: string, b: string) => void c.desktops.push([t, b])),
  };
  return c;
}

describe("alerts for live notifications", () => {
  const two = [
    { id: "1", type: "payment.received", title: "Paid", body: "₦5,000" },
    { id: "2", type: "lead.message", title: "", body: "", meta: { leadHandle: "@kemi" } },
  ];

  it("chimes twice and shows nothing on the desktop while the window has focus", () => {
    const c = channels(true);
    for (const n of two) giveAlert(n, c);
    expect(c.chimes).toBe(2);
    expect(c.desktops).toEqual([]);
  });

  it("shows two desktop notifications with the alert text when the window is in the background", async () => {
    const c = channels(false);
    for (const n of two) giveAlert(n, c);
    await Promise.resolve();
    expect(c.chimes).toBe(0);
    expect(c.desktops).toEqual([
      ["Paid", "₦5,000"],
      ["New message from @kemi", "@kemi messaged you on Instagram. Open Pelgo to read and reply."],
    ]);
  });
});

describe("update download sizes", () => {
  it.each([
    [0, "0 KB"],
    [812 * 1024, "812 KB"],
    [1024 * 1024, "1.0 MB"],
    [3.45 * 1024 * 1024, "3.5 MB"],
  ])("%s bytes read %s", (bytes, text) => expect(formatSize(bytes)).toBe(text));
});
