import { describe, expect, it } from "vitest";
import { moreActions, notesLabel } from "../../src/galleries/gallery/moreActions";

const run = () => {};

describe("More actions", () => {
  it("lists every action in its fixed order", () => {
    const labels = moreActions({
      copyLink: run,
      openInBrowser: run,
      proofing: [
        { label: "Download all (12)", onSelect: run },
        { label: "Select files…", onSelect: run },
      ],
      activity: run,
      notes: { count: 3, open: run },
      designer: run,
      viewBooking: run,
      rename: run,
      remove: run,
    }).map((i) => i.label);
    expect(labels).toEqual([
      "Copy gallery link",
      "Open in browser",
      "Download all (12)",
      "Select files…",
      "Activity",
      "Client notes (3)",
      "Gallery designer",
      "View booking",
      "Rename collection",
      "Delete Gallery",
    ]);
  });

  it("leaves out what does not apply: no link, no delete", () => {
    expect(moreActions({ designer: run, viewBooking: run, rename: run }).map((i) => i.label)).toEqual([
      "Gallery designer",
      "View booking",
      "Rename collection",
    ]);
  });

  it.each([
    [0, "Client notes"],
    [9, "Client notes (9)"],
    [10, "Client notes (9+)"],
  ] as const)("%i notes: %s", (n, label) => {
    expect(notesLabel(n)).toBe(label);
  });
});
