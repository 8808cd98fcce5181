import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ToastHost } from "../../src/shell/Toast";
import { typeChoice, uploadRefusal, type UploadAccess } from "../../src/uploads/screens/uploadTypes";
import { UploadTypeDialog } from "../../src/uploads/screens/UploadTypeDialog";
import { recordRequests, signedInHost } from "../endpoints/recorder";
import { jsonResponse } from "../support/fakeHost";

const own: UploadAccess = { own: true, canUploadSelection: false, canUploadEdited: false };
const proofsOnly: UploadAccess = { own: false, canUploadSelection: true, canUploadEdited: false };
const finalsOnly: UploadAccess = { own: false, canUploadSelection: false, canUploadEdited: true };
const both: UploadAccess = { own: false, canUploadSelection: true, canUploadEdited: true };
const none: UploadAccess = { own: false, canUploadSelection: false, canUploadEdited: false };
const photos = [
  { name: "a.jpg", path: "/p/a.jpg", size: 1 },
  { name: "b.cr2", path: "/p/b.cr2", size: 1 },
];
const withVideo = [...photos, { name: "c.mp4", path: "/p/c.mp4", size: 1 }];

describe("upload type dialog: what is offered", () => {
  it.each([
    [
      "own booking, open gallery",
      own,
      "new",
      false,
      photos,
      ["selection", "edited", "extra"],
      "selection",
      "2 files. Proofs to choose from, or finals to download.",
      "They stay in this gallery. Proofs now, finals when you deliver.",
    ],
    [
      "own booking, client has picked",
      own,
      "ready",
      true,
      photos,
      ["selection", "edited", "extra"],
      "edited",
      "2 files. Proofs to choose from, or finals to download.",
      "They stay in this gallery. Proofs now, finals when you deliver.",
    ],
    [
      "own booking, delivered gallery: no Review",
      own,
      "delivered",
      true,
      photos.slice(0, 1),
      ["edited", "extra"],
      "edited",
      "1 file. Finished files the client downloads.",
      undefined,
    ],
    ["shared, proofs only", proofsOnly, "pending", false, photos, ["selection"], "selection", "2 files. Proofs the client chooses from.", undefined],
    ["shared, proofs only on a delivered gallery: no dialog", proofsOnly, "delivered", false, photos, null, null, null, undefined],
    ["shared, finals only", finalsOnly, "new", false, photos, ["edited"], "edited", "2 files. Finished files the client downloads.", undefined],
    [
      "shared, both, not picked",
      both,
      "new",
      false,
      photos,
      ["selection", "edited"],
      "selection",
      "2 files. Proofs to choose from, or finals to download.",
      "They stay in this gallery. Proofs now, finals when you deliver.",
    ],
    ["shared, neither: no dialog", none, "new", false, photos, null, null, null, undefined],
  ] as const)("%s", (_label, access, status, picked, files, types, preselected, heading, note) => {
    const c = typeChoice(access, { status, picked }, files);
    if (types === null) return expect(c).toBeNull();
    expect(c).toMatchObject({ types, preselected, heading, note });
  });

  it("hints that videos of a Review pick go out as finals", () => {
    expect(typeChoice(own, { status: "new", picked: false }, withVideo)?.reviewHint).toBe(
      "Photos the client chooses from. Videos in this batch go out as finals.",
    );
    expect(typeChoice(own, { status: "new", picked: false }, photos)?.reviewHint).toBeUndefined();
    expect(typeChoice(finalsOnly, { status: "new", picked: false }, withVideo)?.reviewHint).toBeUndefined();
  });

  it.each([
    ["own booking takes anything", own, "extra", withVideo, null],
    ["Review without the proofs right", finalsOnly, "selection", photos, "You don't have permission to upload here"],
    ["Delivery without the finals right", proofsOnly, "edited", photos, "You don't have permission to upload here"],
    ["Extra on a shared booking", both, "extra", photos, "You don't have permission to upload here"],
    ["videos without the finals right", proofsOnly, "selection", withVideo, "You don't have permission to upload videos on this booking."],
    ["photos with the proofs right", proofsOnly, "selection", photos, null],
    ["videos with the finals right", both, "selection", withVideo, null],
  ] as const)("permission: %s", (_label, access, type, files, refusal) => {
    expect(uploadRefusal(access, type, files)).toBe(refusal);
  });
});

describe("upload type dialog on screen", () => {
  afterEach(cleanup);

  function show(access: UploadAccess, status: string, picked: boolean) {
    const host = signedInHost();
    const onContinue = vi.fn();
    const choice = typeChoice(access, { status, picked }, withVideo);
    if (!choice) throw new Error("no dialog");
    render(
      <ToastHost>
        <UploadTypeDialog choice={choice} galleryId="g1" bookingId="b1" formatMoney={String} onContinue={onContinue} onCancel={() => {}} />
      </ToastHost>,
    );
    return { host, onContinue };
  }

  it("shows one card per permitted type with its label and line, and continues with the chosen one", async () => {
    const { onContinue } = show(both, "new", false);
    expect(screen.getByRole("dialog", { name: "Where should these go?" }).textContent).toContain("3 files. Proofs to choose from, or finals to download.");
    expect(screen.getAllByRole("radio").map((r) => r.textContent)).toEqual([
      "ReviewProofs the client picks from. Optional.Photos the client chooses from. Videos in this batch go out as finals.",
      "DeliveryFinished files the client downloads.",
    ]);
    expect(screen.getByRole("radio", { name: /Review/ }).getAttribute("aria-checked")).toBe("true");
    await userEvent.click(screen.getByRole("radio", { name: /Delivery/ }));
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));
    expect(onContinue).toHaveBeenCalledWith("edited", undefined);
  });

  it("binds the Review watermark switch to the stored choice", async () => {
    const { host } = show(own, "new", false);
    const sw = await screen.findByRole("switch", { name: /Watermark/ });
    expect((sw as HTMLInputElement).checked).toBe(true);
    await userEvent.click(sw);
    expect((sw as HTMLInputElement).checked).toBe(false);
    expect(host.store.get("upload_watermark_enabled")).toBe(false);
  });

  it("Extra lists the booking's open invoices, the newest chosen, and needs one to continue", async () => {
    const invoices = [
      { _id: "i1", label: "Raw files", price: 5000, paid: false },
      { _id: "i2", label: "", price: 0, paid: false },
      { _id: "i3", label: "Paid one", price: 100, paid: true },
    ];
    const { onContinue } = show(own, "new", false);
    const sent = recordRequests(() => jsonResponse(200, { booking: { _id: "b1", extraDeliverableInvoices: invoices } }));
    await userEvent.click(screen.getByRole("radio", { name: /Extra deliverables/ }));
    const free = await screen.findByRole("radio", { name: /Free/ });
    expect(sent.map((s) => s.path)).toEqual(["/bookings/b1"]);
    expect((free as HTMLInputElement).checked).toBe(true);
    expect(screen.queryByText("Paid one")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));
    expect(onContinue).toHaveBeenCalledWith("extra", "i2");
  });

  it("Extra with no open invoice offers a new one and checks its price", async () => {
    show(own, "new", false);
    recordRequests((r) =>
      r.method === "POST" ? jsonResponse(500, { message: "nope" }) : jsonResponse(200, { booking: { _id: "b1", extraDeliverableInvoices: [] } }),
    );
    await userEvent.click(screen.getByRole("radio", { name: /Extra deliverables/ }));
    expect(await screen.findByText("No open invoice to upload into yet.")).toBeTruthy();
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Continue" }).disabled).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "New invoice" }));
    await userEvent.type(screen.getByLabelText("Price (0 = free)"), "-3");
    await userEvent.click(screen.getByRole("button", { name: "Create invoice" }));
    expect(screen.getByText("Enter a valid price")).toBeTruthy();
    await userEvent.clear(screen.getByLabelText("Price (0 = free)"));
    await userEvent.type(screen.getByLabelText("Price (0 = free)"), "250");
    await userEvent.click(screen.getByRole("button", { name: "Create invoice" }));
    expect(await screen.findByText("Could not create invoice")).toBeTruthy();
  });
});
