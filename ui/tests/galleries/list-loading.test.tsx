// The gallery list against a local service: pages and their silent follow-ups, stale answers,
// kept lists per workspace and search, failures, "Refresh" and the empty pages.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { GalleryList, INITIAL_LIST_STATE, type ListState } from "../../src/galleries/list/GalleryList";
import { reloadGalleries } from "../../src/galleries/list/load";
import { ToastHost } from "../../src/shell/Toast";
import { startLocalService, type Answer, type LocalService } from "../support/localService";
import { deferred, entry, group, listPath, page, signIn, tallScrollers } from "./support";

let service: LocalService;
let scrollers: { restore: () => void };
beforeAll(async () => {
  service = await startLocalService();
  scrollers = tallScrollers();
});
afterAll(async () => {
  scrollers.restore();
  await service.close();
});
beforeEach(() => void signIn(service));
afterEach(cleanup);

function Harness({ workspace = "own" }: { workspace?: string }) {
  const [state, setState] = useState<ListState>(INITIAL_LIST_STATE);
  return (
    <ToastHost>
      <GalleryList workspace={workspace} state={state} onState={setState} onOpen={() => {}} onNew={() => {}} />
    </ToastHost>
  );
}

const summary = () => screen.getByTestId("gallery-summary").textContent;
const card = (name: string) => screen.findByRole("article", { name });
const chips = (el: HTMLElement) =>
  within(el)
    .getAllByRole("button")
    .map((b) => b.querySelector(".gl-chip-name")?.textContent)
    .filter(Boolean);
const listCalls = () => service.calls.filter((c) => c.path.startsWith("/selections") || c.path.includes("/events")).map((c) => c.path);

/** Answers the route once the test releases it. */
function held(path: string, answer: Answer) {
  const gate = deferred<void>();
  service.routes.set(path, async () => {
    await gate.promise;
    return answer;
  });
  return gate.resolve;
}

describe("pages", { timeout: 20_000 }, () => {
  it("shows the first page at once, reads the rest silently, and merges a booking split across pages", async () => {
    const twenty = Array.from({ length: 19 }, (_, i) => entry(`a${i}`));
    service.routes.set(listPath(0), () => page([group("b1", twenty, { name: "Wedding" }), group("b2", [entry("x1")], { name: "Portraits" })], true, 23));
    const release = held(listPath(20), page([group("b1", [entry("a19"), entry("a0")], { name: "Wedding" })], true, 23));
    service.routes.set(listPath(40), () => page([group("b3", [entry("z1")], { name: "Family" })], false, 23));
    render(<Harness />);
    await card("Portraits");
    expect(summary()).toBe("20 galleries");
    expect(screen.queryByRole("article", { name: "Family" })).toBeNull();
    release();
    await card("Family");
    expect(chips(await card("Wedding"))).toHaveLength(20);
    expect(summary()).toBe("22 galleries");
    expect(listCalls()).toEqual(["/selections?limit=20&skip=0", "/selections?limit=20&skip=20", "/selections?limit=20&skip=40"]);
  });

  it("pages a service's plain list here, without asking again", async () => {
    const whole = Array.from({ length: 30 }, (_, i) => group(`b${i}`, [entry(`g${i}`)], { name: `Booking ${i}` }));
    service.routes.set(listPath(0), () => ({ status: 200, body: whole }));
    render(<Harness />);
    await waitFor(() => expect(summary()).toBe("30 galleries"));
    expect(listCalls()).toEqual(["/selections?limit=20&skip=0"]);
  });

  it('stops at a failed following page and goes on from there with "Load more"', async () => {
    service.routes.set(listPath(0), () => page([group("b1", [entry("g1")], { name: "First" })], true));
    service.routes.set(listPath(20), () => ({ status: 500, body: { error: "busy" } }));
    render(<Harness />);
    const more = await screen.findByRole("button", { name: "Load more" }, { timeout: 10_000 });
    service.routes.set(listPath(20), () => page([group("b2", [entry("g2")], { name: "Second" })], false));
    fireEvent.click(more);
    await card("Second");
    expect(screen.queryByRole("button", { name: "Load more" })).toBeNull();
  });
});

describe("stale answers", () => {
  it("an answer for an older search is dropped when a newer one has been shown", async () => {
    service.routes.set(listPath(0), () => page([group("b0", [entry("g0")], { name: "Everything" })], false));
    const releaseOld = held(listPath(0, "a"), page([group("b1", [entry("g1")], { name: "Ada" })], false));
    service.routes.set(listPath(0, "ab"), () => page([group("b2", [entry("g2")], { name: "Abeni" })], false));
    render(<Harness />);
    await card("Everything");
    const search = screen.getByRole("searchbox", { name: "Search galleries" });
    fireEvent.change(search, { target: { value: "a" } });
    await waitFor(() => expect(listCalls()).toContain("/selections?q=a&limit=20&skip=0"));
    fireEvent.change(search, { target: { value: "ab" } });
    await card("Abeni");
    releaseOld();
    await waitFor(() => expect(service.calls.length).toBeGreaterThanOrEqual(3));
    await act(() => new Promise((r) => setTimeout(r, 50)));
    expect(screen.queryByRole("article", { name: "Ada" })).toBeNull();
    expect(summary()).toBe("1 found");
  });

  it('a following page of a load that "Refresh" replaced is dropped', async () => {
    service.routes.set(listPath(0), () => page([group("b1", [entry("g1")], { name: "Old" })], true));
    const releaseOld = held(listPath(20), page([group("b9", [entry("g9")], { name: "Stale page" })], false));
    render(<Harness />);
    await card("Old");
    await waitFor(() => expect(listCalls()).toContain("/selections?limit=20&skip=20"));
    service.routes.set(listPath(0), () => page([group("b2", [entry("g2")], { name: "Fresh" })], false));
    fireEvent.click(screen.getByRole("button", { name: "Refresh" }));
    expect(await screen.findByText("Gallery refreshed")).toBeTruthy();
    await card("Fresh");
    releaseOld();
    await act(() => new Promise((r) => setTimeout(r, 50)));
    expect(screen.queryByRole("article", { name: "Stale page" })).toBeNull();
    expect(screen.queryByRole("article", { name: "Old" })).toBeNull();
  });
});

describe("kept lists", () => {
  it("each workspace and search keeps its list: shown at once when opened again, then reloaded silently", async () => {
    service.routes.set(listPath(0), () => page([group("b1", [entry("g1")], { name: "Own wedding" })], false));
    service.routes.set("GET /team-members/memberships/m1/events?limit=20&skip=0", () => page([group("s1", [entry("s1g")], { name: "Studio shoot" })], false));
    const first = render(<Harness />);
    await card("Own wedding");
    first.unmount();

    const release = held(listPath(0), page([group("b1", [entry("g1")], { name: "Own wedding" }), group("b2", [entry("g2")], { name: "Later" })], false));
    const again = render(<Harness />);
    expect(screen.getByRole("article", { name: "Own wedding" })).toBeTruthy();
    release();
    await card("Later");
    again.unmount();

    render(<Harness workspace="m1" />);
    await card("Studio shoot");
    expect(screen.queryByRole("article", { name: "Own wedding" })).toBeNull();
    expect(screen.queryByRole("combobox", { name: "Whose bookings" })).toBeNull();
  });

  it('a silent reload that fails keeps what is shown; a first load that fails offers "Try again"', async () => {
    service.routes.set(listPath(0), () => ({ status: 500, body: { error: "down" } }));
    render(<Harness />);
    expect(await screen.findByText("Failed to load")).toBeTruthy();
    service.routes.set(listPath(0), () => page([group("b1", [entry("g1")], { name: "Back" })], false));
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await card("Back");
    service.routes.set(listPath(0), () => ({ status: 500, body: { error: "down again" } }));
    const before = service.calls.length;
    act(() => reloadGalleries());
    await waitFor(() => expect(service.calls.length).toBe(before + 1));
    await act(() => new Promise((r) => setTimeout(r, 50)));
    expect(screen.getByRole("article", { name: "Back" })).toBeTruthy();
    expect(screen.queryByText("Failed to load")).toBeNull();
  });
});

describe("empty pages", () => {
  it.each([
    ["own", "No galleries yet", "Create a gallery and add photos to get started."],
    ["m1", "No shared galleries yet", "When a studio adds you to a booking, its galleries show up here."],
  ])("workspace %s with no galleries", async (workspace, title, text) => {
    service.routes.set(listPath(0), () => page([], false));
    service.routes.set("GET /team-members/memberships/m1/events?limit=20&skip=0", () => page([], false));
    render(<Harness workspace={workspace} />);
    expect(await screen.findByText(title)).toBeTruthy();
    expect(screen.getByText(text)).toBeTruthy();
    expect(summary()).toBe("No galleries");
  });

  it('a search or filter that finds nothing offers "Clear filters"; only the shared ones asked for says there are none', async () => {
    service.routes.set(listPath(0), () => page([group("b1", [entry("g1", { status: "new" })], { name: "Wedding" })], false));
    render(<Harness />);
    await card("Wedding");
    fireEvent.click(screen.getByRole("button", { name: /^Delivered/ }));
    expect(await screen.findByText("No matching galleries")).toBeTruthy();
    expect(summary()).toBe("No matches");
    fireEvent.click(screen.getByRole("button", { name: "Clear filters" }));
    await card("Wedding");
    fireEvent.change(screen.getByRole("combobox", { name: "Whose bookings" }), { target: { value: "shared" } });
    expect(await screen.findByText("No shared galleries yet")).toBeTruthy();
  });
});
