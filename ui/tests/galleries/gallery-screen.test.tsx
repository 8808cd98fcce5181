import { act, cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { clearResponseCaches } from "../../src/service/cache";
import { ToastHost } from "../../src/shell/Toast";
import { GalleryPage } from "../../src/galleries/gallery/GalleryPage";
import { installFakeHost, makeToken, nowSeconds } from "../support/fakeHost";
import { startLocalService, type LocalService } from "../support/localService";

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
    const host = installFakeHost();
    host.store.set("auth_tokens", { token: makeToken({ exp: nowSeconds() + 3600 }), refreshToken: "r" });
    service.point();
    clearResponseCaches();
    service.routes.clear();
    service.calls.length = 0;
    service.routes.set("GET /bookings/b1/events", () => ({ status: 200, body: { events: [{ _id: "g1", title: "Ceremony", sortOrder: 0 }] } }));
  });

  function serveGallery(over: Record<string, unknown>) {
    service.routes.set("GET /selections/g1", () => ({
      status: 200,
      body: { _id: "g1", booking_id: "b1", booking_code: "ABC", booking_name: "Ade & Tolu", event_title: "Ceremony", client_name: "Ade Bello", ...over },
    }));
  }

  const renderPage = () =>
    render(
      <ToastHost>
        <GalleryPage galleryId="g1" workspace="own" studioName="Studio" canDelete formatMoney={(n) => `₦${n}`}
          onClose={() => {}} onOpenGallery={() => {}} />
      </ToastHost>,
    );

  const toast = () => screen.findByRole("status", {}, { timeout: 3000 });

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
});
