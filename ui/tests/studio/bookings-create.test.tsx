// Creating a booking against a local service: the priced request body, the conflict check and the 409 override.
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { clearResponseCaches } from "../../src/service/cache";
import { ToastHost } from "../../src/shell/Toast";
import { CreateBookingDialog } from "../../src/studio/bookings/form/CreateBookingDialog";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

describe("create booking", { timeout: 20_000 }, () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());

  beforeEach(() => {
    signInAgainst(service);
    clearResponseCaches();
    sessionStorage.clear();
    localStorage.clear();
    service.routes.set("GET /clients", () => ({ status: 200, body: { clients: [{ _id: "c1", name: "Ade Bello" }] } }));
    service.routes.set("GET /services?limit=100", () => ({
      status: 200,
      body: {
        services: [
          { _id: "p1", name: "Wedding", basePrice: 300_000 },
          { _id: "p2", name: "Engagement", basePrice: 50_000 },
        ],
      },
    }));
    service.routes.set("GET /add-ons", () => ({ status: 200, body: { addOns: [{ _id: "a1", name: "Drone", price: 20_000 }] } }));
    service.routes.set("POST /bookings", () => ({ status: 201, body: { booking: { _id: "b9", title: "Ade wedding" } } }));
  });

  const posts = (path: string) => service.calls.filter((c) => c.method === "POST" && c.path === path).map((c) => JSON.parse(c.body) as Record<string, unknown>);
  const renderForm = () =>
    render(
      <ToastHost>
        <CreateBookingDialog open onOpenChange={() => {}} onCreated={() => {}} />
      </ToastHost>,
    );
  const field = (label: string) => screen.getByLabelText<HTMLInputElement>(label);

  it("sends two packages, a 10 % discount, VAT and three installments with the computed amounts", async () => {
    const user = userEvent.setup();
    renderForm();
    await screen.findByRole("option", { name: "Ade Bello" });
    await user.selectOptions(screen.getByLabelText("Client"), "c1");
    fireEvent.change(field("Title"), { target: { value: "Ade wedding" } });
    fireEvent.change(field("Date"), { target: { value: "2026-06-10" } });
    await user.click(await screen.findByLabelText("Wedding"));
    await user.click(screen.getByLabelText("Engagement"));
    fireEvent.change(field("Quantity of Engagement"), { target: { value: "2" } });
    fireEvent.change(field("Discount (%)"), { target: { value: "10" } });
    fireEvent.change(field("VAT rate (%)"), { target: { value: "7.5" } });
    fireEvent.change(field("Tax label"), { target: { value: "VAT" } });
    fireEvent.change(field("Deposit (%)"), { target: { value: "30" } });
    fireEvent.change(field("Installments"), { target: { value: "3" } });
    expect(within(screen.getByTestId("quote")).getByText("₦387,000")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Create booking" }));
    await screen.findByText("Booking created for Ade Bello — invoice stays private until you share the invoice");
    expect(posts("/bookings")[0]).toEqual({
      title: "Ade wedding",
      eventTitle: "Ade wedding",
      paymentMode: "pay_now",
      bookingType: "shoot",
      allowConflict: false,
      clientId: "c1",
      eventDate: "2026-06-10",
      serviceIds: ["p1", "p2"],
      addOnIds: [],
      services: [{ id: "p1" }, { id: "p2" }],
      addOns: [],
      serviceQuantities: [
        { serviceId: "p1", quantity: 1 },
        { serviceId: "p2", quantity: 2 },
      ],
      addOnQuantities: [],
      quoteLines: [],
      vatRate: 7.5,
      taxLabel: "VAT",
      depositPercent: 30,
      discountPercent: 10,
      paymentSchedule: [
        { label: "Installment 1", percent: 33.33, dueOn: "fixed_date" },
        { label: "Installment 2", percent: 33.33, dueOn: "fixed_date" },
        { label: "Installment 3", percent: 33.34, dueOn: "fixed_date" },
      ],
      amounts: { clientTotal: 387_000, depositAmount: 116_100, discountAmount: 40_000 },
    });
    expect(sessionStorage.getItem("create_booking_draft_booking_none")).toBeNull();
    expect(localStorage.getItem("pelgo_booking_last_deposit_percent")).toBe("30");
  });

  it("makes a new client with the booking, and sends no client when the name stays blank", async () => {
    const user = userEvent.setup();
    renderForm();
    await screen.findByRole("option", { name: "Ade Bello" });
    await user.selectOptions(screen.getByLabelText("Client"), "New client…");
    fireEvent.change(field("Client name"), { target: { value: "  Amaka Obi " } });
    fireEvent.change(field("Client email"), { target: { value: "amaka@example.com" } });
    fireEvent.change(field("Date"), { target: { value: "2026-06-10" } });
    await user.click(screen.getByRole("button", { name: "Create booking" }));
    await screen.findByText("Booking created for Amaka Obi");
    expect(posts("/bookings")[0]).toMatchObject({ client: { name: "Amaka Obi", email: "amaka@example.com" }, services: [], addOns: [] });
    expect(posts("/bookings")[0]).not.toHaveProperty("clientId");

    await user.selectOptions(screen.getByLabelText("Client"), "New client…");
    fireEvent.change(field("Date"), { target: { value: "2026-06-11" } });
    await user.click(screen.getByRole("button", { name: "Create booking" }));
    await waitFor(() => expect(posts("/bookings")).toHaveLength(2));
    expect(posts("/bookings")[1]).not.toHaveProperty("client");
  });

  it("checks conflicts once after the typing settles, names two and counts the rest, and books anyway on a 409", async () => {
    service.routes.set("POST /bookings/check-conflicts", () => ({
      status: 200,
      body: { conflicts: [{ title: "Bello shoot", eventTime: "10:00" }, { title: "", isAllDay: true }, { title: "Third" }] },
    }));
    service.routes.set("POST /bookings", (c) => {
      if (!(JSON.parse(c.body) as { allowConflict: boolean }).allowConflict) return { status: 409, body: { error: "Studio A is booked at 10:00" } };
      return { status: 201, body: { booking: { _id: "b9" } } };
    });
    const user = userEvent.setup();
    renderForm();
    fireEvent.change(field("Calendar"), { target: { value: "cal1" } });
    for (const d of ["2026-06-01", "2026-06-02", "2026-06-10"]) fireEvent.change(field("Date"), { target: { value: d } });
    const warning = await screen.findByTestId("conflict");
    expect(warning.textContent).toContain("⚠️ This time conflicts with Bello shoot at 10:00 & Booking all day & 1 more on this calendar.");
    expect(posts("/bookings/check-conflicts")).toEqual([{ calendarId: "cal1", eventDate: "2026-06-10", isAllDay: false, bookingType: "shoot" }]);

    // The same question again sends nothing new.
    fireEvent.change(field("Date"), { target: { value: "2026-06-11" } });
    fireEvent.change(field("Date"), { target: { value: "2026-06-10" } });
    await user.click(screen.getByRole("button", { name: "Book anyway" }));
    expect(screen.getByText(/You chose to book anyway\./)).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Cancel override" }));
    await waitFor(() => expect(posts("/bookings/check-conflicts")).toHaveLength(1));

    fireEvent.change(field("Title"), { target: { value: "Shoot" } });
    await user.click(screen.getByRole("button", { name: "Create booking" }));
    const dialog = await screen.findByRole("dialog", { name: "That time is already booked" });
    expect(dialog.textContent).toContain("Studio A is booked at 10:00");
    await user.click(within(dialog).getByRole("button", { name: "Create anyway" }));
    await screen.findByText("Booking created");
    expect(posts("/bookings").map((b) => b.allowConflict)).toEqual([false, true]);
  });

  it("resumes a draft of this version and ignores one of another", async () => {
    const draft = {
      title: "Half done",
      bookingType: "shoot",
      eventDate: "",
      eventEndDate: "",
      isAllDay: false,
      eventTime: "",
      eventEndTime: "",
      eventLocation: "",
      calendarId: "",
      packages: [],
      addOns: [],
      quoteLines: [],
      customNote: "",
      discount: { kind: "percent", value: 0 },
      taxLabel: "",
      deposit: { kind: "percent", value: 100 },
      allowConflict: false,
    };
    sessionStorage.setItem("create_booking_draft_booking_none", JSON.stringify({ ...draft, schemaVersion: 4 }));
    renderForm();
    expect(field("Title").value).toBe("");
    cleanup();
    sessionStorage.setItem("create_booking_draft_booking_none", JSON.stringify({ ...draft, schemaVersion: 5 }));
    renderForm();
    expect(field("Title").value).toBe("Half done");
    await screen.findByText("Resumed your unsaved draft for this booking");
  });

  it("warns of a blocked date and asks before creating with just a title", async () => {
    service.routes.set("POST /bookings/check-conflicts", () => ({ status: 200, body: { conflicts: [], blockedDate: { date: "2026-06-10" } } }));
    const user = userEvent.setup();
    renderForm();
    fireEvent.change(field("Calendar"), { target: { value: "cal1" } });
    fireEvent.change(field("Date"), { target: { value: "2026-06-10" } });
    expect((await screen.findByTestId("conflict")).textContent).toContain("⚠️ This date is unavailable.");
    fireEvent.change(field("Date"), { target: { value: "" } });
    await user.click(screen.getByRole("button", { name: "Create booking" }));
    const ask = await screen.findByRole("dialog", { name: "Create this booking with just a title?" });
    await user.click(within(ask).getByRole("button", { name: "Create booking" }));
    await screen.findByText("Booking created");
    expect(posts("/bookings")[0]).toMatchObject({ title: "Project", workflowMode: "photo_selection", paymentMode: "pay_now" });
  });
});
