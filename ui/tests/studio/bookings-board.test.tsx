// The pipeline board against a local service: moves with their labels, refusal, cancel and restore.
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { clearResponseCaches } from "../../src/service/cache";
import { ToastHost } from "../../src/shell/Toast";
import { PipelineBoard } from "../../src/studio/bookings/board/PipelineBoard";
import { moveLabel, moveTargets, restoreLabel } from "../../src/studio/bookings/board/groups";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

describe("move labels and targets", () => {
  it.each([
    ["upcoming", "in_progress", "Mark shoot as done"],
    ["upcoming", "delivered", "Mark as delivered"],
    ["in_progress", "delivered", "Mark as delivered"],
    ["delivered", "in_progress", "Move back to In progress"],
    ["delivered", "upcoming", "Move back to Upcoming"],
    ["in_progress", "upcoming", "Move back to Upcoming"],
    ["cancelled", "upcoming", "Move to Upcoming"],
  ] as const)("%s → %s reads %s", (from, to, label) => expect(moveLabel(from, to)).toBe(label));

  it("offers later groups ascending, then earlier ones descending", () => {
    expect(moveTargets("upcoming")).toEqual(["in_progress", "delivered"]);
    expect(moveTargets("in_progress")).toEqual(["delivered", "upcoming"]);
    expect(moveTargets("delivered")).toEqual(["in_progress", "upcoming"]);
    expect(moveTargets("cancelled").map(restoreLabel)).toEqual(["Restore to Delivered", "Restore to In progress", "Restore to Upcoming"]);
  });
});

describe("pipeline board", { timeout: 20_000 }, () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());

  const list = (group: string) => `GET /bookings?limit=100&owned_only=true&group=${group}`;
  const wedding = { _id: "b1", title: "Ade wedding", status: "active", totalAmount: 100_000, amountPaid: 40_000, depositPercent: 30 };

  beforeEach(() => {
    signInAgainst(service);
    clearResponseCaches();
    service.routes.set(list("upcoming"), () => ({ status: 200, body: { bookings: [wedding] } }));
    service.routes.set(list("in_progress"), () => ({ status: 200, body: { bookings: [] } }));
    service.routes.set(list("delivered"), () => ({ status: 200, body: { bookings: [] } }));
    service.routes.set(list("cancelled"), () => ({ status: 200, body: { bookings: [{ ...wedding, status: "cancelled" }] } }));
  });

  const renderBoard = () =>
    render(
      <ToastHost>
        <PipelineBoard onOpen={() => {}} />
      </ToastHost>,
    );
  const column = (g: string) => screen.getByTestId(`group-${g}`);
  const openActions = async (user: ReturnType<typeof userEvent.setup>, scope: HTMLElement) => {
    await user.click(await within(scope).findByRole("button", { name: "Actions for Ade wedding" }));
  };

  it("moves a card at once, sends the group, and shows the service's status", async () => {
    service.routes.set("PATCH /bookings/b1/status", () => ({ status: 200, body: { booking: { ...wedding, status: "shoot_done" }, status: "shoot_done" } }));
    const user = userEvent.setup();
    renderBoard();
    await openActions(user, column("upcoming"));
    expect(screen.getAllByRole("menuitem").map((m) => m.textContent)).toEqual(["Mark shoot as done", "Mark as delivered", "Cancel booking"]);
    service.routes.set(list("in_progress"), () => ({ status: 200, body: { bookings: [{ ...wedding, status: "shoot_done" }] } }));
    service.routes.set(list("upcoming"), () => ({ status: 200, body: { bookings: [] } }));
    await user.click(screen.getByRole("menuitem", { name: "Mark shoot as done" }));
    await screen.findByText("Moved to In progress");
    expect(JSON.parse(service.calls.find((c) => c.method === "PATCH")!.body)).toEqual({ group: "in_progress" });
    await waitFor(() => expect(within(column("in_progress")).getByTestId("status").textContent).toBe("Shoot done"));
    expect(within(column("upcoming")).queryByText("Ade wedding")).toBeNull();
  });

  it("puts the card back, shows the refusal and flags the card", async () => {
    service.routes.set("PATCH /bookings/b1/status", () => ({ status: 409, body: { error: "Deliver the gallery first" } }));
    const user = userEvent.setup();
    renderBoard();
    await openActions(user, column("upcoming"));
    await user.click(screen.getByRole("menuitem", { name: "Mark as delivered" }));
    await screen.findByText("Deliver the gallery first");
    const card = within(column("upcoming")).getByTestId("card-b1");
    expect(card.dataset.flagged).toBe("true");
    // Deposit of 30,000 is covered by 40,000 paid: plain "Confirmed".
    expect(within(card).getByTestId("status").textContent).toBe("Confirmed");
    expect(within(column("delivered")).queryByText("Ade wedding")).toBeNull();
  });

  it("restores a cancelled booking after the confirmation, and reports a refused restore", async () => {
    let answer = { status: 500, body: {} as unknown };
    service.routes.set("PATCH /bookings/b1/status", () => answer);
    const user = userEvent.setup();
    renderBoard();
    await user.click(screen.getByRole("tab", { name: "Cancelled" }));
    await openActions(user, column("cancelled"));
    await user.click(screen.getByRole("menuitem", { name: "Restore to Upcoming" }));
    const dialog = await screen.findByRole("dialog", { name: "Restore this booking?" });
    expect(dialog.textContent).toContain('This un-cancels the booking and moves it back to "Upcoming". The client\'s access is restored too.');
    await user.click(within(dialog).getByRole("button", { name: "Restore" }));
    await screen.findByText("Could not restore booking");
    expect(within(column("cancelled")).getByText("Ade wedding")).toBeTruthy();

    answer = { status: 200, body: { booking: { ...wedding, status: "active" }, status: "active" } };
    await openActions(user, column("cancelled"));
    await user.click(screen.getByRole("menuitem", { name: "Restore to Upcoming" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Restore" }));
    await screen.findByText("Moved to Upcoming");
  });

  it("cancels with the paid-money notice and undoes a refused cancel", async () => {
    service.routes.set("POST /bookings/b1/cancel", () => ({ status: 500, body: {} }));
    const user = userEvent.setup();
    renderBoard();
    await openActions(user, column("upcoming"));
    await user.click(screen.getByRole("menuitem", { name: "Cancel booking" }));
    const dialog = await screen.findByRole("dialog", { name: "Cancel this booking?" });
    expect(dialog.textContent).toContain("₦40,000 was collected (₦60,000 still outstanding).");
    expect(dialog.textContent).toContain("Cancelling does not refund the client");
    await user.click(within(dialog).getByRole("button", { name: "Cancel booking" }));
    await screen.findByText("Could not cancel booking");
    expect(within(column("upcoming")).getByText("Ade wedding")).toBeTruthy();
  });
});
