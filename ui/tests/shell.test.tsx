import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { cacheKeys, dataCache } from "../src/service/cache";
import { App } from "../src/shell/App";
import type { FakeHost } from "./support/fakeHost";
import { signInAgainst, startLocalService, type LocalService } from "./support/localService";

let service: LocalService;
let host: FakeHost;

beforeAll(async () => {
  service = await startLocalService();
});
afterAll(() => service.close());
afterEach(cleanup);

const membership = { id: "m1", studio_name: "Kora Studio", default_role: "editor", default_permissions: { canViewGallery: true }, can_use_timesheet: true };

beforeEach(() => {
  host = signInAgainst(service);
  host.handlers["shell:window.labels"] = () => ["main"];
  host.handlers["shell:updater.check"] = () => ({ available: false });
  localStorage.clear();
  // Expanded, so the sidebar's buttons carry their labels.
  localStorage.setItem("pelgo_sidebar_collapsed", "false");
  dataCache.clear();
  const routes: Record<string, unknown> = {
    "GET /me": { _id: "u1", studioName: "Lumen Studio", onboardingCompleted: true, show_shared_tab: true },
    "GET /team-members/memberships": { memberships: [membership] },
    "GET /notifications?limit=40": {
      notifications: [
        { id: "n2", type: "booking.requested", title: "New booking request", bookingId: "b7", createdAt: new Date().toISOString() },
        { id: "n1", type: "selection.submitted", title: "Picks are in", eventId: "g1", createdAt: new Date(Date.now() - 1000).toISOString() },
      ],
      next_cursor: null,
    },
    "GET /notifications/unread-count": { count: 2 },
    "GET /money/payment-settings": { currencyCode: "usd" },
    "GET /bookings?shared_only=true": { bookings: [] },
  };
  for (const [k, body] of Object.entries(routes)) service.routes.set(k, () => ({ status: 200, body }));
  service.routes.set("POST /notifications/n1/read", () => ({ status: 200, body: {} }));
  service.routes.set("POST /notifications/n2/read", () => ({ status: 200, body: {} }));
});

async function signedIn() {
  render(<App route={{ kind: "main" }} statesPreview={false} />);
  return screen.findByTestId("section-home", {}, { timeout: 15_000 });
}

const sidebar = () => within(screen.getByRole("navigation", { name: "Sections" }));
const ctrl = (key: string) => fireEvent.keyDown(window, { key, ctrlKey: true });

// The first render transforms every lazy chunk of the shell, which takes a while under the test runner.
describe("main shell", { timeout: 30_000 }, () => {
  it("reaches every section from the sidebar, the keys and the host menu, each from its own chunk", async () => {
    await signedIn();
    expect(
      sidebar()
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(expect.arrayContaining(["Dashboard", "Galleries", "Bookings", "Timesheet", "People", "Money", "Photo Album"]));
    fireEvent.click(sidebar().getByRole("button", { name: "Galleries" }));
    // The Galleries chunk is the largest; its first load in the test runner takes a while.
    expect(await screen.findByTestId("section-selections", {}, { timeout: 15_000 })).toBeTruthy();
    for (const [key, id] of [
      ["2", "collaboration"],
      ["3", "clients"],
      ["4", "money"],
      ["5", "album"],
      ["6", "timesheet"],
      ["8", "home"],
      ["1", "selections"],
    ]) {
      act(() => void ctrl(key as string));
      // Each section's chunk is transformed on its first load, which is slow on a busy machine.
      expect(await screen.findByTestId(`section-${id}`, {}, { timeout: 10_000 })).toBeTruthy();
    }
    act(() => host.emit("menu-navigate", "money"));
    expect(await screen.findByTestId("section-money", {}, { timeout: 10_000 })).toBeTruthy();
    act(() => host.emit("menu-navigate", "timesheet"));
    expect(screen.getByTestId("section-money")).toBeTruthy();
    act(() => void ctrl(","));
    expect(await screen.findByTestId("pane-studio", {}, { timeout: 10_000 })).toBeTruthy();
  });

  it("the palette opens a section; the keys rest while typing in it", async () => {
    const user = userEvent.setup();
    await signedIn();
    act(() => void ctrl("k"));
    const search = await screen.findByRole("textbox", { name: "Search commands" });
    await user.type(search, "peop");
    act(() => void ctrl("4"));
    expect(screen.queryByTestId("section-money")).toBeNull();
    await user.keyboard("{Enter}");
    expect(await screen.findByTestId("section-clients")).toBeTruthy();
    expect(screen.queryByRole("dialog", { name: "Command palette" })).toBeNull();
  });

  // The gallery and the booking are opened by loading them.
  it.each([
    ["Picks are in", "section-selections", "GET /selections/g1"],
    ["New booking request", "section-collaboration", "GET /bookings/b7"],
  ])("opening the notification “%s” opens its target, not only the section", async (title, section, target) => {
    await signedIn();
    fireEvent.click(await screen.findByTestId("bell"));
    const item = (await screen.findAllByTestId("notification-item")).find((el) => el.textContent?.includes(title));
    fireEvent.click(within(item as HTMLElement).getAllByRole("button")[0] as HTMLElement);
    await screen.findByTestId(section, {}, { timeout: 15_000 });
    await waitFor(() => expect(service.calls.map((c) => `${c.method} ${c.path}`)).toContain(target), { timeout: 15_000 });
    await waitFor(() => expect(service.calls.some((c) => c.method === "POST" && c.path.endsWith("/read"))).toBe(true));
  });
});

describe("workspace switching", () => {
  it("moves to the membership's Galleries, shows only its sections, clears the caches and remembers the choice", async () => {
    await signedIn();
    fireEvent.click(sidebar().getByRole("button", { name: "Money" }));
    await screen.findByTestId("section-money");
    dataCache.set(cacheKeys.bookingsOwn, ["b1"]);
    fireEvent.change(await screen.findByRole("combobox", { name: "Workspace" }), { target: { value: "m1" } });
    expect(await screen.findByTestId("section-selections", {}, { timeout: 15_000 })).toBeTruthy();
    expect(
      sidebar()
        .getAllByRole("button")
        .map((b) => b.textContent?.trim()),
    ).toEqual(expect.not.arrayContaining(["Dashboard", "Money", "People"]));
    expect(dataCache.has(cacheKeys.bookingsOwn)).toBe(false);
    expect(localStorage.getItem("pelgo_workspace_id:u1")).toBe("m1");
    act(() => void ctrl("8"));
    expect(screen.queryByTestId("section-home")).toBeNull();
  });
});

describe("update flow", () => {
  it("offers a found update, shows the download, and restarts when it is ready", async () => {
    host.handlers["shell:updater.check"] = () => ({ available: true, version: "0.6.0", current_version: "0.5.3" });
    let finish!: () => void;
    host.handlers["shell:updater.downloadAndInstall"] = () =>
      new Promise<void>((resolve) => {
        host.emit("updater://progress", { event: "Started", total: 2_000_000 });
        host.emit("updater://progress", { event: "Progress", received: 500_000, total: 2_000_000 });
        finish = resolve;
      });
    host.handlers["shell:process.restart"] = () => null;
    await signedIn();
    const offer = await screen.findByRole("dialog", { name: "Update available" });
    expect(offer.textContent).toContain("Update available — 0.6.0");
    fireEvent.click(within(offer).getByRole("button", { name: "Update now" }));
    expect((await screen.findByText("Downloading update…")).parentElement?.textContent).toContain("25% · 488 KB of 1.9 MB");
    await act(async () => finish());
    const ready = await screen.findByRole("dialog", { name: "Update ready" });
    fireEvent.click(within(ready).getByRole("button", { name: "Restart now" }));
    await waitFor(() => expect(host.calls.some((c) => c.cmd === "shell:process.restart")).toBe(true));
  });

  it("a failed download shows the error", async () => {
    host.handlers["shell:updater.check"] = () => ({ available: true, version: "0.6.0" });
    host.handlers["shell:updater.downloadAndInstall"] = () => Promise.reject(new Error("signature mismatch"));
    await signedIn();
    fireEvent.click(within(await screen.findByRole("dialog", { name: "Update available" })).getByRole("button", { name: "Update now" }));
    expect(await screen.findByText("signature mismatch")).toBeTruthy();
  });
});
