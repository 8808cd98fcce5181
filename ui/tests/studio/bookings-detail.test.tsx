// A booking's payments against a local service: schedule states on a fixed day, recording a
// payment with a refusal undone, and the invoice written through the folder dialog.
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { readFileSync } from "node:fs";
import { basename, join } from "node:path";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { clearResponseCaches } from "../../src/service/cache";
import { DownloadsProvider } from "../../src/galleries/downloads/DownloadsProvider";
import { ToastHost } from "../../src/shell/Toast";
import { BookingDetail } from "../../src/studio/bookings/detail/BookingDetail";
import type { FakeHost } from "../support/fakeHost";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

// The interface fetches its bundled fonts from the page's assets; here they come from the
// repository's asset folder.
const realFetch = globalThis.fetch;
vi.stubGlobal("fetch", (input: RequestInfo | URL, init?: RequestInit) => {
  const url = input instanceof Request ? input.url : String(input);
  if (/\.ttf(\?|$)/.test(url)) {
    const file = join(__dirname, "../../../assets/fonts", basename(url.split("?")[0]!));
    return Promise.resolve(new Response(readFileSync(file)));
  }
  return realFetch(input, init);
});

const booking = {
  _id: "b1",
  title: "Ade wedding",
  status: "active",
  clientName: "Ade Bello",
  totalAmount: 1_000,
  amountPaid: 500,
  paymentSchedule: [
    { label: "Deposit", percent: 30, dueOn: "immediately" },
    { label: "Second", percent: 30, dueOn: "fixed_date", dueDate: "2026-03-01" },
    { label: "Final", percent: 40, dueOn: "fixed_date", dueDate: "2026-05-01" },
  ],
};

describe("booking payments", { timeout: 20_000 }, () => {
  let service: LocalService;
  let host: FakeHost;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    host = signInAgainst(service);
    clearResponseCaches();
    service.routes.set("GET /bookings/b1", () => ({ status: 200, body: { booking } }));
  });

  const renderDetail = (today: string) =>
    render(
      <ToastHost>
        <DownloadsProvider>
          <BookingDetail bookingId="b1" tab="payments" onTab={() => {}} today={today} />
        </DownloadsProvider>
      </ToastHost>,
    );
  const rows = () => screen.getAllByTestId("schedule-row").map((r) => [r.dataset.state, r.textContent]);

  it.each([
    ["2026-02-01", ["settled", "next", "upcoming"], "Partial · ₦500 of ₦1,000"],
    ["2026-04-01", ["settled", "overdue", "upcoming"], "Overdue · ₦500 of ₦1,000"],
    ["2026-06-01", ["settled", "overdue", "overdue"], "Overdue · ₦500 of ₦1,000"],
  ])("on %s the rows read %j", async (today, states, progress) => {
    renderDetail(today);
    await screen.findByTestId("progress");
    expect(rows().map(([s]) => s)).toEqual(states);
    expect(screen.getByTestId("progress").textContent).toBe(progress);
    expect(screen.getByTestId("next").textContent).toBe("Next installment: 2 of 3");
    // 500 paid: the deposit (300) is settled and 200 of the second's 300 is covered.
    expect(rows()[1]![1]).toMatch(/₦100$/);
  });

  it("marks the next installment paid, and undoes the change when the service refuses", async () => {
    service.routes.set("POST /bookings/b1/record-payment", () => ({ status: 422, body: { error: "Amount is more than the balance" } }));
    const user = userEvent.setup();
    renderDetail("2026-02-01");
    await user.click(await screen.findByRole("button", { name: "Mark Second paid" }));
    const dialog = await screen.findByRole("dialog", { name: "Mark Second paid" });
    expect(dialog.textContent).toContain("When the client paid the Second outside Pelgo, mark it paid here.");
    expect(within(dialog).getByLabelText<HTMLInputElement>("Amount").value).toBe("100");
    await user.type(within(dialog).getByLabelText("Note (optional)"), "Paid via GTBank");
    await user.click(within(dialog).getByRole("button", { name: "Mark paid" }));
    await screen.findByText("Amount is more than the balance");
    expect(screen.getByTestId("progress").textContent).toBe("Partial · ₦500 of ₦1,000");
    const sent = service.calls.find((c) => c.path === "/bookings/b1/record-payment")!;
    expect(JSON.parse(sent.body)).toEqual({ type: "deposit", amount: 100, method: "bank_transfer", note: "Paid via GTBank" });

    service.routes.set("POST /bookings/b1/record-payment", () => ({ status: 200, body: { booking: { ...booking, amountPaid: 1_000 } } }));
    service.routes.set("GET /bookings/b1", () => ({ status: 200, body: { booking: { ...booking, amountPaid: 1_000 } } }));
    await user.click(screen.getByRole("button", { name: "Mark invoice paid" }));
    const whole = await screen.findByRole("dialog", { name: "Mark invoice paid" });
    await user.click(within(whole).getByRole("button", { name: "Mark paid" }));
    await screen.findByText("Invoice marked paid");
    await waitFor(() => expect(screen.getByTestId("progress").textContent).toBe("Paid in full"));
  });

  it("refuses an amount that is not positive without sending anything", async () => {
    const user = userEvent.setup();
    renderDetail("2026-02-01");
    await user.click(await screen.findByRole("button", { name: "Mark invoice paid" }));
    const dialog = await screen.findByRole("dialog");
    await user.clear(within(dialog).getByLabelText("Amount"));
    await user.click(within(dialog).getByRole("button", { name: "Mark paid" }));
    expect(within(dialog).getByRole("alert").textContent).toMatch(/Amount/);
    expect(service.calls.some((c) => c.path.endsWith("/record-payment"))).toBe(false);
  });

  it("downloads the invoice into the chosen folder, and does nothing when the choice is cancelled", async () => {
    service.routes.set("POST /bookings/b1/share-invoice", () => ({
      status: 200,
      body: { booking_url: `${service.url}/b/ABC`, invoice_shared_at: "2026-02-01", invoice_number: "42" },
    }));
    const written: { path: string; data: number[] }[] = [];
    let folder: string | null = "/tmp/invoices";
    host.handlers.open_folder_dialog = () => folder;
    host.handlers.write_binary_file = (a) => void written.push({ path: String(a.path), data: a.data as number[] });
    const user = userEvent.setup();
    renderDetail("2026-02-01");
    await user.click(await screen.findByRole("button", { name: "Share" }));
    await user.click(screen.getByRole("menuitem", { name: "Download invoice" }));
    await screen.findByText("Invoice downloaded", undefined, { timeout: 10_000 });
    expect(written).toHaveLength(1);
    expect(written[0]!.path).toBe("/tmp/invoices/INV-0042.pdf");
    expect(String.fromCharCode(...written[0]!.data.slice(0, 5))).toBe("%PDF-");

    folder = null;
    await user.click(screen.getByRole("button", { name: "Share" }));
    await user.click(screen.getByRole("menuitem", { name: "Download invoice" }));
    await waitFor(() => expect(service.calls.filter((c) => c.path.endsWith("/share-invoice"))).toHaveLength(2));
    expect(written).toHaveLength(1);
  });
});
