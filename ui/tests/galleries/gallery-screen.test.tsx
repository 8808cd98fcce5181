import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { clearResponseCaches } from "../../src/service/cache";
import { ToastHost } from "../../src/shell/Toast";
import { GalleryPage } from "../../src/galleries/gallery/GalleryPage";
import { DownloadsProvider } from "../../src/galleries/downloads/DownloadsProvider";
import { PinSettings } from "../../src/galleries/gallery/PinSettings";
import { GALLERIES_RELOAD_EVENT } from "../../src/shell/notifications/controller";
import { installFakeHost, makeToken, nowSeconds } from "../support/fakeHost";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

// jsdom lays nothing out: give the grid's scroller the size of a window so rows come into view.
const sized = (size: number, real: PropertyDescriptor | undefined) => ({
  configurable: true,
  get(this: Element) {
    return this.classList.contains("virtual-scroller") ? size : ((real?.get?.call(this) as number | undefined) ?? 0);
  },
});
const realWidth = Object.getOwnPropertyDescriptor(Element.prototype, "clientWidth");
const realHeight = Object.getOwnPropertyDescriptor(Element.prototype, "clientHeight");
beforeAll(() => {
  Object.defineProperty(Element.prototype, "clientWidth", sized(900, realWidth));
  Object.defineProperty(Element.prototype, "clientHeight", sized(700, realHeight));
});
afterAll(() => {
  if (realWidth) Object.defineProperty(Element.prototype, "clientWidth", realWidth);
  if (realHeight) Object.defineProperty(Element.prototype, "clientHeight", realHeight);
});

const files = (n: number, picked: number[] = []) =>
  Array.from({ length: n }, (_, i) => ({ file_id: `f${i}`, file_name: `IMG_${i}.jpg`, storage_key: `k/${i}.jpg`, selected: picked.includes(i) }));

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((r) => (resolve = r));
  return { promise, resolve };
}

describe("the gallery screen against the service", () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    signInAgainst(service);
    clearResponseCaches();
    service.routes.set("GET /bookings/b1/events", () => ({ status: 200, body: { events: [{ _id: "g1", title: "Ceremony", sortOrder: 0 }] } }));
  });

  function serveGallery(over: Record<string, unknown>) {
    service.routes.set("GET /selections/g1", () => ({
      status: 200,
      body: { _id: "g1", booking_id: "b1", booking_code: "ABC", booking_name: "Ade & Tolu", event_title: "Ceremony", client_name: "Ade Bello", ...over },
    }));
  }

  let closed = 0;
  const renderPage = () =>
    render(
      <ToastHost>
        <DownloadsProvider>
          <GalleryPage
            galleryId="g1"
            workspace="own"
            studioName="Studio"
            canDelete
            formatMoney={(n) => `₦${n}`}
            onClose={() => (closed += 1)}
            onOpenGallery={() => {}}
          />
        </DownloadsProvider>
      </ToastHost>,
    );

  const toast = () => screen.findByRole("status");

  it("shows the picks against the total, and a grid that mounts only the rows in view, picked files first", async () => {
    serveGallery({ selection_status: "ready", selected_count: 3, selection_limit: 10, files: files(40, [4, 9, 30]) });
    renderPage();
    expect((await screen.findByTestId("gallery-summary")).textContent).toBe("3 selected");
    await userEvent.click(screen.getByRole("radio", { name: "All photos" }));
    expect(screen.getByTestId("gallery-summary").textContent).toBe("3 of 40 selected · limit 10");
    const grid = document.querySelector('[data-screen="gallery"]');
    expect(grid).not.toBeNull();
    // Picked files come first; only the rows in view are mounted.
    const cells = [...document.querySelectorAll("figure[data-file]")].map((f) => f.getAttribute("data-file"));
    expect(cells.slice(0, 3)).toEqual(["IMG_4.jpg", "IMG_9.jpg", "IMG_30.jpg"]);
    expect(cells.length).toBeLessThan(40);
    // Painted once every picture of the first row has loaded.
    expect(grid?.getAttribute("data-painted")).toBeNull();
    for (const img of document.querySelectorAll('[aria-rowindex="1"] img')) fireEvent.load(img);
    expect(grid?.getAttribute("data-painted")).toBe("thumbnails");
  });

  it("follows the client's picks live when a notification says the gallery changed", async () => {
    serveGallery({ selection_status: "pending", files: files(12) });
    renderPage();
    expect((await screen.findByTestId("gallery-summary")).textContent).toBe("12 photos · Waiting for selection");
    serveGallery({ selection_status: "ready", selected_count: 3, files: files(12, [0, 1, 2]) });
    act(() => void window.dispatchEvent(new CustomEvent(GALLERIES_RELOAD_EVENT, { detail: { type: "selection.submitted", eventId: "g1" } })));
    await waitFor(() => expect(screen.getByTestId("gallery-summary").textContent).toBe("3 selected"));
    await userEvent.click(screen.getByRole("radio", { name: "All photos" }));
    expect(screen.getByTestId("gallery-summary").textContent).toBe("3 of 12 selected");
  });

  it.each([
    ["the service's message", { status: 400, body: { message: "Add photos before publishing" } }, "Add photos before publishing"],
    ["the fixed text", { status: 502, body: "bad gateway" }, "Failed to publish gallery"],
  ])("a refused publish is undone and toasts %s", async (_, refusal, text) => {
    serveGallery({ selection_status: "new", files: files(2) });
    const gate = deferred();
    service.routes.set("POST /bookings/b1/publish", async () => (await gate.promise, refusal));
    renderPage();
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Publish" }));
    expect((await screen.findByRole<HTMLButtonElement>("button", { name: "Publishing…" })).disabled).toBe(true);
    screen.getByRole("button", { name: "Unpublish" });
    act(() => gate.resolve());
    expect((await toast()).textContent).toBe(text);
    expect(screen.queryByRole("button", { name: "Unpublish" })).toBeNull();
    screen.getByText("New");
  });

  it("publishes, reloads what the service now holds, and unpublishes after asking", async () => {
    serveGallery({ selection_status: "new", files: files(2) });
    service.routes.set("POST /bookings/b1/publish", () => {
      serveGallery({ selection_status: "pending", published: true, files: files(2) });
      return { status: 200, body: { ok: true } };
    });
    service.routes.set("POST /bookings/b1/unpublish", () => ({ status: 500 }));
    renderPage();
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Publish" }));
    expect((await toast()).textContent).toBe("Gallery published — client notified by email if an address is on file");
    await screen.findByText("Pending");
    await user.click(screen.getByRole("button", { name: "Unpublish" }));
    const dialog = await screen.findByRole("dialog", { name: "Unpublish gallery?" });
    await user.click(within(dialog).getByRole("button", { name: "Unpublish" }));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Failed to unpublish gallery"));
    screen.getByRole("button", { name: "Unpublish" });
  });

  it("removes the chosen files one request each and reports those that failed", async () => {
    serveGallery({ selection_status: "pending", files: files(4) });
    service.routes.set("DELETE /bookings/b1/events/g1/files/f0", () => ({ status: 204 }));
    service.routes.set("DELETE /bookings/b1/events/g1/files/f2", () => ({ status: 409, body: { error: "File is in use" } }));
    renderPage();
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Select" }));
    screen.getByText("Click photos to select them");
    await user.click(document.querySelector('[data-file="IMG_0.jpg"]') as HTMLElement);
    await user.click(document.querySelector('[data-file="IMG_2.jpg"]') as HTMLElement);
    await user.click(screen.getByRole("button", { name: "Delete (2)" }));
    const dialog = await screen.findByRole("dialog", { name: "Remove photos?" });
    expect(dialog.textContent).toContain("Remove 2 photos from this gallery? They will be deleted from storage. This cannot be undone.");
    await user.click(within(dialog).getByRole("button", { name: "Remove" }));
    expect((await toast()).textContent).toBe("Removed 1 of 2 — 1 failed");
    const deletes = service.calls.filter((c) => c.method === "DELETE").map((c) => c.path);
    expect(deletes.sort()).toEqual(["/bookings/b1/events/g1/files/f0", "/bookings/b1/events/g1/files/f2"]);
  });

  it("refuses to remove photos the client picked", async () => {
    serveGallery({ selection_status: "ready", files: files(3, [1]) });
    renderPage();
    const user = userEvent.setup();
    await user.click(await screen.findByRole("radio", { name: "All photos" }));
    await user.click(screen.getByRole("button", { name: "Select" }));
    await user.click(screen.getByRole("button", { name: "Select all" }));
    await user.click(screen.getByRole("button", { name: "Delete (3)" }));
    expect((await toast()).textContent).toBe("Selected photos can't be removed");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(service.calls.some((c) => c.method === "DELETE")).toBe(false);
  });

  it("removes one file from its own button", async () => {
    serveGallery({ selection_status: "pending", files: files(2) });
    service.routes.set("DELETE /bookings/b1/events/g1/files/f1", () => ({ status: 204 }));
    renderPage();
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Remove IMG_1.jpg" }));
    const dialog = await screen.findByRole("dialog", { name: "Remove File?" });
    expect(dialog.textContent).toContain('Remove "IMG_1.jpg" from this gallery? It will be deleted from storage.');
    await user.click(within(dialog).getByRole("button", { name: "Remove" }));
    expect((await toast()).textContent).toBe("File Removed");
  });
  it.each([
    [
      "unlocks after asking, and takes the answer's lock fields",
      { status: 200, body: { deliverables_payment_override: true, client_gallery_payment_locked: false, outstanding_balance: 150 } },
      '"Ceremony" unlocked — the client can view it while the balance is unpaid',
      "Client owes ₦150 — you unlocked this gallery anyway. Click to lock it until paid.",
    ],
    [
      "keeps the lock when the change is refused",
      { status: 500 },
      "Could not change the lock",
      "Client owes ₦200 — this gallery is locked until paid. Click to unlock it anyway.",
    ],
  ])("payment lock: %s", async (_, answer, message, shown) => {
    service.routes.set("GET /bookings/b1/events", () => ({
      status: 200,
      body: {
        events: [{ _id: "g1", title: "Ceremony", client_gallery_payment_lock_eligible: true, client_gallery_payment_locked: true, outstanding_balance: 200 }],
      },
    }));
    service.routes.set("PATCH /bookings/b1/events/g1", () => answer);
    serveGallery({ selection_status: "delivered", edited_files: files(2) });
    renderPage();
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: /Client owes ₦200 — this gallery is locked until paid/ }));
    const dialog = await screen.findByRole("dialog", { name: "Unlock this collection?" });
    await user.click(within(dialog).getByRole("button", { name: "Unlock" }));
    expect((await toast()).textContent).toBe(message);
    await screen.findByRole("button", { name: shown });
    expect(JSON.parse(service.calls.find((c) => c.method === "PATCH")?.body ?? "null")).toEqual({ deliverables_payment_override: true });
  });

  it.each([
    ["moves to the chosen booking after asking", { status: 200, body: {} }, "Attached to Bisi & Kunle"],
    ["says so when the service refuses", { status: 500 }, "Could not attach booking"],
  ])("change booking: %s", async (_, answer, message) => {
    service.routes.set("GET /bookings?limit=100&owned_only=true", () => ({
      status: 200,
      body: {
        bookings: [
          { _id: "b1", title: "Ade & Tolu" },
          { _id: "b2", title: "Bisi & Kunle" },
        ],
      },
    }));
    service.routes.set("PATCH /selections/g1/booking", () => answer);
    serveGallery({ selection_status: "new", files: files(1) });
    renderPage();
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Change booking" }));
    await user.click(await screen.findByRole("button", { name: /Bisi & Kunle/ }));
    const dialog = await screen.findByRole("dialog", { name: "Change booking?" });
    expect(dialog.textContent).toContain(
      'Move this collection to "Bisi & Kunle"? It will leave "Ade & Tolu" and be governed by the new booking\'s client and payment settings instead.',
    );
    await user.click(within(dialog).getByRole("button", { name: "Move" }));
    expect((await toast()).textContent).toBe(message);
    expect(JSON.parse(service.calls.find((c) => c.path === "/selections/g1/booking")?.body ?? "null")).toEqual({ booking_id: "b2" });
  });

  it.each([
    ["deletes and leaves the gallery", { status: 204 }, "Gallery deleted", 1],
    ["stays when the service refuses", { status: 500 }, "Failed to delete gallery", 0],
  ])("delete: %s", async (_, answer, message, closes) => {
    closed = 0;
    service.routes.set("DELETE /bookings/b1/events/g1", () => answer);
    serveGallery({ selection_status: "new", files: files(1) });
    renderPage();
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "More actions" }));
    await user.click(await screen.findByRole("menuitem", { name: "Delete Gallery" }));
    const dialog = await screen.findByRole("dialog", { name: "Delete Gallery?" });
    expect(dialog.textContent).toContain('Delete "Ceremony"? This will remove the gallery and its files. This cannot be undone.');
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    expect((await toast()).textContent).toBe(message);
    expect(closed).toBe(closes);
  });

  it("copies the share message with the booking's PIN", async () => {
    const host = installFakeHost();
    host.store.set("auth_tokens", { token: makeToken({ exp: nowSeconds() + 3600 }), refreshToken: "r" });
    service.point();
    const copied: unknown[] = [];
    host.handlers["shell:clipboard.writeText"] = (a) => void copied.push(a.text);
    service.routes.set("GET /bookings/b1/gallery-settings", () => ({ status: 200, body: { requireDownloadPin: true, downloadPin: "4821" } }));
    serveGallery({ selection_status: "delivered", edited_files: files(1) });
    renderPage();
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "More actions" }));
    await user.click(await screen.findByRole("menuitem", { name: "Copy gallery link" }));
    expect((await toast()).textContent).toBe("Gallery link copied");
    expect(copied).toEqual([
      `Hello Ade,\n\nHere is your link to download your pictures.\n\n${service.url}/b/ABC/events/g1\n\nYou can use pin 4821 to download.`,
    ]);
  });
});

describe("the booking's download PIN", () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    signInAgainst(service);
    clearResponseCaches();
  });

  it.each([
    ["shows the new PIN", 200, "New gallery PIN generated", "7310"],
    ["reloads what the service holds when turning it on again fails", 500, "Failed to regenerate PIN", "****"],
  ])("generating a new PIN turns it off, then on: %s", async (_, secondStatus, message, pinShown) => {
    let pin: string | null = "4821";
    service.routes.set("GET /bookings/b1/gallery-settings", () => ({
      status: 200,
      body: { requireDownloadPin: pin !== null, downloadPin: pin ?? undefined, download_pin_masked: pin ? "****" : undefined },
    }));
    service.routes.set("PATCH /bookings/b1/gallery-settings", (c) => {
      const on = (JSON.parse(c.body) as { requireDownloadPin: boolean }).requireDownloadPin;
      if (!on) return ((pin = null), { status: 200, body: { requireDownloadPin: false } });
      if (secondStatus !== 200) return { status: secondStatus };
      pin = "7310";
      return { status: 200, body: { requireDownloadPin: true, downloadPin: pin } };
    });
    render(
      <ToastHost>
        <PinSettings bookingId="b1" />
      </ToastHost>,
    );
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Generate new PIN" }));
    expect((await screen.findByRole("status")).textContent).toBe(message);
    const bodies = service.calls.filter((c) => c.method === "PATCH").map((c) => JSON.parse(c.body) as unknown);
    expect(bodies).toEqual([{ requireDownloadPin: false }, { requireDownloadPin: true }]);
    if (secondStatus === 200) expect(screen.getByLabelText("PIN").textContent).toBe(pinShown);
    else await waitFor(() => expect(screen.getByRole<HTMLInputElement>("switch", { name: /Require PIN/ }).checked).toBe(false));
  });
});
