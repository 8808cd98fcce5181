// The month schedule: whole weeks from Sunday, the day's labels, and blocking a day against a
// local service (a day with bookings asks first; a refusal is undone with the owner-only text).
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { clearResponseCaches } from "../../src/service/cache";
import { ToastHost } from "../../src/shell/Toast";
import { blockWarning, entryWhen, monthGrid, timeLabel } from "../../src/studio/bookings/logic/monthSchedule";
import { MonthSchedule } from "../../src/studio/bookings/schedule/MonthSchedule";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

describe("month grid and labels", () => {
  it.each([
    // February 2026 starts on a Sunday and ends on a Saturday: no padding.
    ["2026-02", 4, "2026-02-01", "2026-02-28"],
    ["2026-07", 5, "2026-06-28", "2026-08-01"],
    ["2026-12", 5, "2026-11-29", "2027-01-02"],
  ])("%s has %i weeks from %s to %s", (month, weeks, first, last) => {
    const grid = monthGrid(month);
    expect(grid).toHaveLength(weeks);
    expect(grid.every((w) => w.length === 7)).toBe(true);
    expect([grid[0]?.[0], grid.at(-1)?.[6]]).toEqual([first, last]);
  });

  it.each([
    ["00:30", "12:30 AM"],
    ["09:05", "9:05 AM"],
    ["12:00", "12:00 PM"],
    ["23:59", "11:59 PM"],
    ["", undefined],
  ])("%s reads %s", (t, label) => expect(timeLabel(t)).toBe(label));

  it("labels a day's bookings and warns before blocking them", () => {
    expect(entryWhen({ isAllDay: true, eventHours: 3 }, false)).toBe("All day");
    expect(entryWhen({ eventTime: "14:00", eventHours: 1 }, true)).toBe("2:00 PM · 1 hr");
    expect(entryWhen({ eventTime: "14:00", eventHours: 2.5 }, true)).toBe("2:00 PM · 2.5 hrs");
    expect(blockWarning([{ title: "Ade wedding" }, { title: "" }])).toBe(
      "This day has 2 bookings (Ade wedding, Booking). Blocking it only stops new bookings — existing ones stay.",
    );
  });
});

describe("blocking a day", { timeout: 20_000 }, () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    signInAgainst(service);
    clearResponseCaches();
    service.routes.set("GET /bookings/calendar?month=2026-07", () => ({
      status: 200,
      body: {
        days: { "2026-07-04": [{ bookingId: "b1", title: "Ade wedding", eventTime: "10:00" }] },
        unscheduled: [{ bookingId: "b2", title: "Someday" }],
      },
    }));
    service.routes.set("GET /scheduling/availability", () => ({ status: 200, body: { dateOverrides: [] } }));
  });

  const puts = () => service.calls.filter((c) => c.method === "PUT").map((c) => JSON.parse(c.body) as unknown);
  const renderSchedule = () =>
    render(
      <ToastHost>
        <MonthSchedule onOpen={() => {}} today="2026-07-01" />
      </ToastHost>,
    );

  it("asks before blocking a day with bookings, then sends the override", async () => {
    service.routes.set("PUT /scheduling/availability", (c) => ({ status: 200, body: JSON.parse(c.body) as unknown }));
    const user = userEvent.setup();
    renderSchedule();
    await screen.findByText("Someday");
    await user.click(screen.getByRole("button", { name: "Jul 4, 2026" }));
    expect(within(screen.getByTestId("day-panel")).getByText("10:00 AM")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Block this day" }));
    const ask = await screen.findByRole("dialog", { name: "Block this day?" });
    await user.click(within(ask).getByRole("button", { name: "Block anyway" }));
    await waitFor(() => expect(puts()).toEqual([{ dateOverrides: [{ date: "2026-07-04", type: "blocked" }] }]));
    expect(await screen.findByRole("button", { name: "Unblock this day" })).toBeTruthy();
  });

  it("undoes a refused block and says only the owner may block", async () => {
    service.routes.set("PUT /scheduling/availability", () => ({ status: 403, body: { error: "Forbidden" } }));
    const user = userEvent.setup();
    renderSchedule();
    await screen.findByText("Someday");
    await user.click(screen.getByRole("button", { name: "Jul 9, 2026" }));
    await user.click(screen.getByRole("button", { name: "Block this day" }));
    await screen.findByText("Only the studio owner can block dates");
    expect(screen.getByRole("button", { name: "Block this day" })).toBeTruthy();
    expect(document.querySelector("[data-blocked]")).toBeNull();
  });
});
