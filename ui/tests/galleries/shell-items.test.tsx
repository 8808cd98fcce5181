// The galleries in the main shell: the Galleries badge, Ctrl+1 marking new galleries viewed,
// Escape closing an open gallery, and the reload when a cover was set.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { App } from "../../src/shell/App";
import type { FakeHost } from "../support/fakeHost";
import { startLocalService, type LocalService } from "../support/localService";
import { entry, group, listPath, page, signIn, tallScrollers } from "./support";

let service: LocalService;
let host: FakeHost;
let scrollers: { restore: () => void };
beforeAll(async () => {
  service = await startLocalService();
  scrollers = tallScrollers();
});
afterAll(async () => {
  scrollers.restore();
  await service.close();
});
afterEach(cleanup);

beforeEach(() => {
  host = signIn(service);
  host.handlers["shell:window.labels"] = () => ["main"];
  host.handlers["shell:updater.check"] = () => ({ available: false });
  host.store.set("viewed_gallery_event_ids", ["g1"]);
  localStorage.setItem("pelgo_sidebar_collapsed", "false");
  const routes: Record<string, unknown> = {
    "GET /me": { _id: "u1", studioName: "Lumen Studio", onboardingCompleted: true, show_shared_tab: true },
    "GET /team-members/memberships": { memberships: [] },
    "GET /notifications?limit=40": { notifications: [], next_cursor: null },
    "GET /notifications/unread-count": { count: 0 },
    "GET /money/payment-settings": { currencyCode: "NGN" },
  };
  for (const [k, body] of Object.entries(routes)) service.routes.set(k, () => ({ status: 200, body }));
  service.routes.set(listPath(0), () =>
    page(
      [
        group("b1", [entry("g1", { status: "new" }), entry("g2", { status: "new", name: "Reception" })], { name: "Ada's wedding" }),
        group("b2", [entry("g3", { status: "new", name: "Portraits" }), entry("g4", { status: "delivered" })], { name: "Family" }),
      ],
      false,
    ),
  );
});

const galleriesButton = () => within(screen.getByRole("navigation", { name: "Sections" })).getByRole("button", { name: /Galleries/ });
const ctrl = (key: string) => fireEvent.keyDown(window, { key, ctrlKey: true });

// One window's story: the list of viewed galleries is read once per window, so one test walks it all.
describe("galleries in the shell", { timeout: 40_000 }, () => {
  it("badge, opening a gallery, Escape, Ctrl+1 and the reload after a cover was set", async () => {
    render(<App route={{ kind: "main" }} statesPreview={false} />);
    await screen.findByTestId("section-home", {}, { timeout: 15_000 });
    // g1 was opened in an earlier run: two new galleries remain.
    await waitFor(() => expect(within(galleriesButton()).getByLabelText("2 pending")).toBeTruthy(), { timeout: 10_000 });

    fireEvent.click(galleriesButton());
    const family = await screen.findByRole("article", { name: "Family" }, { timeout: 15_000 });
    fireEvent.click(within(family).getByRole("button", { name: /^Portraits/ }));
    await waitFor(() => expect(service.calls.map((c) => c.path)).toContain("/selections/g3"), { timeout: 15_000 });
    expect(screen.queryByRole("article", { name: "Family" })).toBeNull();
    await waitFor(() => expect(within(galleriesButton()).getByLabelText("1 pending")).toBeTruthy());

    // Escape in a field belongs to the field.
    const field = document.createElement("input");
    document.body.append(field);
    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.queryByRole("article", { name: "Family" })).toBeNull();
    field.remove();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(await screen.findByRole("article", { name: "Family" })).toBeTruthy();

    act(() => void ctrl("1"));
    await waitFor(() => expect(host.store.get("viewed_gallery_event_ids")).toEqual(["g1", "g3", "g2"]));
    expect(within(galleriesButton()).queryByLabelText(/pending/)).toBeNull();

    const loads = () => service.calls.filter((c) => c.path === "/selections?limit=20&skip=0").length;
    // Let the list's own refresh on coming back finish, so that the reload is a request of its own.
    await act(() => new Promise((r) => setTimeout(r, 300)));
    const before = loads();
    act(() => host.emit("album-cover-set", {}));
    await waitFor(() => expect(loads()).toBe(before + 1));
  });
});
