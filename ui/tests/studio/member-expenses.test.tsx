// A team member's Expenses section against a local service: the studio's words, pages of 20,
// adding through the membership's paths with that studio's bookings and categories, deleting
// the last row of a later page, and the failures.
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { clearResponseCaches } from "../../src/service/cache";
import { ToastHost } from "../../src/shell/Toast";
import { MemberExpensesSection } from "../../src/studio/expenses/MemberExpensesSection";
import { localToday } from "../../src/lib/calendarDates";
import { pageAfterDelete, pageWindow } from "../../src/studio/money/logic/pages";
import { periodRange } from "../../src/studio/money/logic/periods";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

describe("pages of a list", () => {
  it.each([
    [0, 0, { first: 0, last: 0, pages: 1 }],
    [20, 0, { first: 1, last: 20, pages: 1 }],
    [21, 0, { first: 1, last: 20, pages: 2 }],
    [21, 1, { first: 21, last: 21, pages: 2 }],
    [45, 2, { first: 41, last: 45, pages: 3 }],
  ])("%i rows, page %i", (count, page, expected) => expect(pageWindow(count, page, 20)).toEqual(expected));

  it("steps back only when a later page loses its last row", () => {
    expect([pageAfterDelete(2, 1), pageAfterDelete(2, 3), pageAfterDelete(0, 1)]).toEqual([1, 2, 0]);
  });
});

describe("team member's expenses", { timeout: 60_000 }, () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    signInAgainst(service);
    clearResponseCaches();
  });

  const month = periodRange("this_month", localToday());
  const base = "/team-members/memberships/m1";
  const listPath = (skip: number) => `GET ${base}/expenses?from=${month.from}&to=${month.to}&limit=20&skip=${skip}`;
  const row = (n: number) => ({ id: `e${n}`, title: `Fuel ${n}`, amount: 1000, occurred_on: "2026-03-04", scope: "studio", category_id: "c1" });
  const studioOf = { id: "m1", studio_name: " Ola Studio " };

  it("pages 21 expenses, adds one through the studio's paths, and steps back after deleting the last row of page 2", async () => {
    let count = 21;
    service.routes.set(listPath(0), () => ({ status: 200, body: { expenses: Array.from({ length: 20 }, (_, i) => row(i + 1)), total: count * 1000, count } }));
    service.routes.set(listPath(20), () => ({ status: 200, body: { expenses: [row(21)], total: 21_000, count: 21 } }));
    service.routes.set(`GET ${base}/expense-categories`, () => ({ status: 200, body: { categories: [{ id: "c1", name: "Travel" }] } }));
    service.routes.set(`GET ${base}/bookings?limit=100`, () => ({ status: 200, body: { bookings: [{ _id: "b7", title: "Obi wedding" }] } }));
    service.routes.set(`POST ${base}/expenses`, () => ({ status: 201, body: { expense: row(22) } }));
    service.routes.set(`DELETE ${base}/expenses/e21`, () => {
      count = 20;
      return { status: 204 };
    });
    const user = userEvent.setup();
    render(
      <ToastHost>
        <MemberExpensesSection membership={studioOf} />
      </ToastHost>,
    );

    expect(screen.getByText("What you've logged for Ola Studio. Only you and the studio owner see these.")).toBeTruthy();
    await screen.findByText("1–20 of 21");
    expect(screen.getByTestId("expenses-total").textContent).toBe("₦21,000");
    expect(screen.getByText("21 expenses · This month")).toBeTruthy();
    await waitFor(() => expect(screen.getAllByTestId("expense-row")[0]!.textContent).toContain("Studio · Travel · 4 Mar 2026"));
    expect(screen.getByText("1 / 2")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Next" }));
    await screen.findByText("21–21 of 21");

    await user.click(screen.getByRole("button", { name: "Add expense" }));
    const dialog = await screen.findByRole("dialog", { name: "Add expense" });
    await user.type(within(dialog).getByLabelText("Description"), "Taxi");
    await user.type(within(dialog).getByLabelText("Amount"), "2500");
    await user.click(within(dialog).getByLabelText(/A booking/));
    await user.selectOptions(within(dialog).getByLabelText("Booking"), await within(dialog).findByRole("option", { name: "Obi wedding" }));
    await user.selectOptions(within(dialog).getByLabelText("Category"), "c1");
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    await screen.findByText("Expense added");
    const posted = service.calls.filter((c) => c.method === "POST").map((c) => JSON.parse(c.body) as Record<string, unknown>);
    expect(posted).toEqual([expect.objectContaining({ title: "Taxi", amount: 2500, booking_id: "b7", category_id: "c1" })]);
    expect(service.calls.some((c) => c.path.startsWith("/money/"))).toBe(false);

    await user.click(within(screen.getAllByTestId("expense-row")[0]!).getByRole("button", { name: "Delete" }));
    const confirm = await screen.findByRole("dialog", { name: "Delete expense" });
    expect(within(confirm).getByText("Delete “Fuel 21”?")).toBeTruthy();
    await user.click(within(confirm).getByRole("button", { name: "Delete" }));
    await screen.findByText("Expense deleted");
    await screen.findByText("20 expenses · This month");
    expect(screen.queryByRole("navigation", { name: "Pages" })).toBeNull();
  });

  it("shows the failures: loading, deleting and saving", async () => {
    service.routes.set(listPath(0), () => ({ status: 500, body: { error: "boom" } }));
    service.routes.set(`GET ${base}/expense-categories`, () => ({ status: 200, body: { categories: [] } }));
    const user = userEvent.setup();
    const { unmount } = render(
      <ToastHost>
        <MemberExpensesSection membership={{ id: "m1" }} />
      </ToastHost>,
    );
    expect(screen.getByText("What you've logged. Only you and the studio owner see these.")).toBeTruthy();
    await screen.findByText("Could not load expenses");
    unmount();
    clearResponseCaches();

    service.routes.set(listPath(0), () => ({ status: 200, body: { expenses: [row(1)], total: 1000, count: 1 } }));
    service.routes.set(`DELETE ${base}/expenses/e1`, () => ({ status: 403, body: { error: "You are no longer on this studio's team" } }));
    service.routes.set(`POST ${base}/expenses`, () => ({ status: 500, body: {} }));
    render(
      <ToastHost>
        <MemberExpensesSection membership={studioOf} />
      </ToastHost>,
    );
    await waitFor(() => expect(screen.getAllByTestId("expense-row")).toHaveLength(1));
    await user.click(screen.getByRole("button", { name: "Delete" }));
    await user.click(within(await screen.findByRole("dialog", { name: "Delete expense" })).getByRole("button", { name: "Delete" }));
    await screen.findByText("You are no longer on this studio's team");
    expect(screen.getAllByTestId("expense-row")).toHaveLength(1);

    await user.click(screen.getByRole("button", { name: "Add expense" }));
    const dialog = await screen.findByRole("dialog", { name: "Add expense" });
    await user.type(within(dialog).getByLabelText("Description"), "Taxi");
    await user.type(within(dialog).getByLabelText("Amount"), "50");
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    await screen.findByText("Could not save expense");
    expect(within(dialog).getByLabelText<HTMLInputElement>("Description").value).toBe("Taxi");
  });
});
