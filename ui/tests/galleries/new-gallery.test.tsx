// The new-gallery flow against a local service: client, booking and collection; standalone
// galleries; another studio's bookings; and every refusal on the way.
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { NewGalleryFlow } from "../../src/galleries/create/NewGalleryFlow";
import { GalleryList, INITIAL_LIST_STATE, type ListState } from "../../src/galleries/list/GalleryList";
import { ToastHost } from "../../src/shell/Toast";
import { startLocalService, type Answer, type LocalService } from "../support/localService";
import { entry, group, listPath, page, signIn, tallScrollers } from "./support";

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
afterEach(cleanup);

const ok = (body: unknown): Answer => ({ status: 200, body });

beforeEach(() => {
  signIn(service);
  const routes: Record<string, unknown> = {
    "GET /clients": {
      clients: [
        { _id: "c1", name: "Ada Obi", email: "ada@example.com" },
        { _id: "c2", name: "Chidi" },
      ],
    },
    "GET /clients/c1/bookings": { bookings: [{ _id: "bk1", title: "Ada's wedding", bookingCode: "ADA1", clientName: "Ada Obi" }] },
    "GET /bookings/bk1/events": { events: [{ _id: "e1", title: "Ceremony" }] },
  };
  for (const [k, body] of Object.entries(routes)) service.routes.set(k, () => ok(body));
});

function Flow({ workspace = "own", withList = false }: { workspace?: string; withList?: boolean }) {
  const [open, setOpen] = useState(true);
  const [opened, setOpened] = useState<string | null>(null);
  const [state, setState] = useState<ListState>(INITIAL_LIST_STATE);
  return (
    <ToastHost>
      {withList && <GalleryList workspace={workspace} state={state} onState={setState} onOpen={() => {}} onNew={() => setOpen(true)} />}
      <NewGalleryFlow open={open} onOpenChange={setOpen} workspace={workspace} onOpenGallery={setOpened} />
      {opened && <p data-testid="opened">{opened}</p>}
    </ToastHost>
  );
}

const dialog = () => within(screen.getByRole("dialog", { name: "New gallery" }));
// The first render loads the flow's modules, which takes a while in the test runner.
const pick = async (name: string) => fireEvent.click(await screen.findByRole("button", { name: new RegExp(`^${name}`) }, { timeout: 10_000 }));
// The open dialog hides the rest of the window from assistive technology, the toast included.
const toast = (text: string) => waitFor(() => expect(document.querySelector(".toast")?.textContent).toBe(text));
const posts = () => service.calls.filter((c) => c.method === "POST").map((c) => [c.path, JSON.parse(c.body || "null") as unknown]);

async function toCollections() {
  render(<Flow />);
  await pick("Ada Obi");
  await pick("Ada's wedding");
  return screen.findByRole("textbox", { name: "New collection" });
}

describe("client, booking, collection", { timeout: 20_000 }, () => {
  it("creates the named collection, opens it, and the list shows it in front of its booking until listed", async () => {
    service.routes.set("POST /bookings/bk1/events", () => ok({ _id: "e2", title: "Reception" }));
    service.routes.set(listPath(0), () => page([group("bk1", [entry("e1", { name: "Ceremony" })], { name: "Ada's wedding" })], false));
    render(<Flow withList />);
    await pick("Ada Obi");
    expect(dialog().getByText("Choose one of Ada Obi's bookings")).toBeTruthy();
    await pick("Ada's wedding");
    fireEvent.change(await screen.findByRole("textbox", { name: "New collection" }), { target: { value: "  Reception " } });
    fireEvent.click(dialog().getByRole("button", { name: "Create collection" }));
    await toast('"Reception" gallery created');
    expect((await screen.findByTestId("opened")).textContent).toBe("e2");
    expect(posts()).toEqual([["/bookings/bk1/events", { title: "Reception" }]]);

    const wedding = await screen.findByRole("article", { name: "Ada's wedding" });
    expect([...wedding.querySelectorAll(".gl-chip-name")].map((n) => n.textContent)).toEqual(["Reception", "Ceremony"]);
    // Not opened in this window yet: marked on its card.
    expect(wedding.querySelectorAll(".new-mark")).toHaveLength(1);
  });

  it("opens a chosen collection, and asks for one first", async () => {
    await toCollections();
    fireEvent.click(await dialog().findByRole("button", { name: "Open gallery" }));
    await toast("Select a gallery");
    fireEvent.click(dialog().getByRole("radio", { name: "Ceremony" }));
    fireEvent.click(dialog().getByRole("button", { name: "Open gallery" }));
    expect((await screen.findByTestId("opened")).textContent).toBe("e1");
    expect(posts()).toEqual([]);
  });

  it.each([
    ["a refusal shows the service's message", { status: 409, body: { error: "A collection with that name exists" } }, "A collection with that name exists"],
    ["a refusal without a message shows the fallback", { status: 500 }, "Failed to create gallery"],
    ["an answer without an id", { status: 201, body: { title: "Reception" } }, "Gallery created but no id returned"],
  ] as [string, Answer, string][])("%s", async (_what, answer, text) => {
    service.routes.set("POST /bookings/bk1/events", () => answer);
    fireEvent.change(await toCollections(), { target: { value: "Reception" } });
    fireEvent.click(dialog().getByRole("button", { name: "Create collection" }));
    await toast(text);
    expect(screen.queryByTestId("opened")).toBeNull();
    expect(screen.getByRole("dialog", { name: "New gallery" })).toBeTruthy();
  });

  it("asks for a name before sending anything", async () => {
    fireEvent.change(await toCollections(), { target: { value: "   " } });
    fireEvent.click(dialog().getByRole("button", { name: "Create collection" }));
    await toast("Enter a collection name");
    expect(posts()).toEqual([]);
  });
});

describe("standalone galleries", () => {
  it.each([
    ["for the chosen client", true, { title: "Headshots", clientId: "c1" }],
    ["without a client", false, { title: "Headshots" }],
  ])("%s", async (_what, withClient, body) => {
    service.routes.set("POST /bookings/standalone-collection", () => ok({ eventId: "e9", bookingId: "bk9", eventTitle: "Headshots" }));
    render(<Flow />);
    if (withClient) await pick("Ada Obi");
    fireEvent.click(await dialog().findByRole("button", { name: "Standalone gallery" }));
    fireEvent.change(await screen.findByRole("textbox", { name: "Gallery name" }), { target: { value: "Headshots" } });
    fireEvent.click(dialog().getByRole("button", { name: "Create gallery" }));
    await toast('"Headshots" gallery created');
    expect((await screen.findByTestId("opened")).textContent).toBe("e9");
    expect(posts()).toEqual([["/bookings/standalone-collection", body]]);
  });
});

describe("in another studio's workspace", () => {
  const studioBookings = "GET /team-members/memberships/m1/bookings?limit=100";

  it("starts from the studio's bookings and adds the collection to the one picked", async () => {
    service.routes.set(studioBookings, () => ok({ bookings: [{ _id: "sb1", title: "Kora wedding" }] }));
    service.routes.set("GET /bookings/sb1/events", () => ok({ events: [] }));
    service.routes.set("POST /bookings/sb1/events", () => ok({ id: "se1", title: "Second shooter" }));
    render(<Flow workspace="m1" />);
    expect(dialog().getByText("Pick the studio booking this gallery belongs to")).toBeTruthy();
    await pick("Kora wedding");
    fireEvent.change(await screen.findByRole("textbox", { name: "New collection" }), { target: { value: "Second shooter" } });
    fireEvent.click(dialog().getByRole("button", { name: "Create collection" }));
    expect((await screen.findByTestId("opened")).textContent).toBe("se1");
    expect(posts()).toEqual([["/bookings/sb1/events", { title: "Second shooter" }]]);
  });

  it.each([
    ["none", ok({ bookings: [] }), "No bookings here you can add galleries to."],
    ["a failure", { status: 500, body: { error: "down" } }, "Could not load the studio's bookings"],
  ] as [string, Answer, string][])("says so when the studio's bookings are %s", async (_what, answer, text) => {
    service.routes.set(studioBookings, () => answer);
    render(<Flow workspace="m1" />);
    expect(await dialog().findByText(text)).toBeTruthy();
    await waitFor(() => expect(service.calls.map((c) => c.path)).toContain("/team-members/memberships/m1/bookings?limit=100"));
  });
});
