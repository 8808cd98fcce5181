// The Money dialogs against a local service: the two-step bucket dialog, the expense dialog's
// "Save & add another", the report written into a chosen folder, the monthly e-mail's
// recipients, and a payout change confirmed with the e-mailed code.
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { clearResponseCaches } from "../../src/service/cache";
import { ToastHost } from "../../src/shell/Toast";
import { AddBucketDialog } from "../../src/studio/money/buckets/AddBucketDialog";
import { ExpenseDialog } from "../../src/studio/money/expenses/ExpenseDialog";
import { MonthlyEmail } from "../../src/studio/money/reports/MonthlyEmail";
import { ReportDialog } from "../../src/studio/money/reports/ReportDialog";
import { PaymentSettingsPane } from "../../src/studio/money/settings/PaymentSettingsPane";
import type { FakeHost } from "../support/fakeHost";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

describe("money dialogs", { timeout: 60_000 }, () => {
  let service: LocalService;
  let host: FakeHost;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    host = signInAgainst(service);
    clearResponseCaches();
  });
  const bodies = (method: string, path: string) =>
    service.calls.filter((c) => c.method === method && c.path.split("?")[0] === path).map((c) => JSON.parse(c.body || "null") as unknown);

  it("adds a bucket in two steps: the name is checked, the preview follows the choice, then the bucket and its rule are made", async () => {
    service.routes.set("POST /money/allocation-buckets", () => ({ status: 201, body: { id: "k9", name: "Rent", color: "#6A9C89", balance: 0 } }));
    service.routes.set("POST /money/allocation-rules", () => ({ status: 201, body: { id: "r9" } }));
    const user = userEvent.setup();
    let closed = false;
    render(
      <ToastHost>
        <AddBucketDialog buckets={[{ id: "k1", name: "Tax", color: "#EF6461" }]} onClose={() => (closed = true)} />
      </ToastHost>,
    );
    const name = screen.getByLabelText("Name");
    await user.type(name, " tax ");
    await user.click(screen.getByRole("button", { name: "Next" }));
    expect(screen.getByRole("alert").textContent).toBe("A bucket named “tax” already exists");
    await user.clear(name);
    await user.type(name, "Rent");
    await user.click(screen.getByRole("button", { name: "Next" }));
    await screen.findByRole("dialog", { name: "How does it fill up?" });

    for (const bad of ["0", "150"]) {
      await user.clear(screen.getByLabelText("Percentage"));
      await user.type(screen.getByLabelText("Percentage"), bad);
      await user.click(screen.getByRole("button", { name: "Create bucket" }));
      expect(screen.getByRole("alert").textContent).toBe("Enter a percentage between 1 and 100.");
    }
    expect(bodies("POST", "/money/allocation-buckets")).toHaveLength(0);
    await user.clear(screen.getByLabelText("Percentage"));
    await user.type(screen.getByLabelText("Percentage"), "20");
    expect(screen.getByTestId("rule-preview").textContent).toBe("Example: a ₦100,000 payment sends ₦20,000 to “Rent”, on the every payment.");
    await user.click(screen.getByRole("radio", { name: /First payment/ }));
    expect(screen.getByTestId("rule-preview").textContent).toMatch(/on the first payment\.$/);
    await user.click(screen.getByRole("radio", { name: /Every payment/ }));
    await user.click(screen.getByRole("button", { name: "Create bucket" }));
    await screen.findByText("“Rent” is set up");
    expect(bodies("POST", "/money/allocation-buckets")).toEqual([{ name: "Rent", color: "#6A9C89", target: null }]);
    expect(bodies("POST", "/money/allocation-rules")).toEqual([
      { bucket_id: "k9", amount_type: "percentage", trigger: "every_payment", value: 0.2, active: true, name: null },
    ]);
    expect(closed).toBe(true);
  });

  it("saves an expense and keeps the dialog open for another, clearing description, amount and note", async () => {
    service.routes.set("POST /money/expenses", () => ({ status: 201, body: { id: "e1" } }));
    service.routes.set("GET /bookings?limit=100&owned_only=true", () => ({ status: 200, body: { bookings: [{ _id: "b1", title: "Ade wedding" }] } }));
    const user = userEvent.setup();
    render(
      <ToastHost>
        <ExpenseDialog categories={[{ id: "c1", name: "Travel" }]} onClose={() => {}} />
      </ToastHost>,
    );
    await user.click(screen.getByRole("button", { name: "Save & add another" }));
    expect(screen.getAllByRole("alert").map((a) => a.textContent)).toEqual(["Add a description", "Enter an amount above 0"]);

    await user.type(screen.getByLabelText("Description"), "Fuel");
    await user.type(screen.getByLabelText("Amount"), "12,000");
    await user.clear(screen.getByLabelText("Date"));
    await user.type(screen.getByLabelText("Date"), "2026-04-02");
    await user.click(screen.getByLabelText(/A booking/));
    await user.click(screen.getByRole("button", { name: "Save & add another" }));
    expect(screen.getByRole("alert").textContent).toBe("Choose the booking this was for");
    await user.selectOptions(await screen.findByLabelText("Booking"), await screen.findByRole("option", { name: "Ade wedding" }));
    await user.selectOptions(screen.getByLabelText("Category"), "c1");
    await user.type(screen.getByLabelText("Note (optional)"), "To the venue");
    await user.click(screen.getByRole("button", { name: "Save & add another" }));
    await screen.findByText("Expense added");
    expect(bodies("POST", "/money/expenses")).toEqual([
      { title: "Fuel", amount: 12000, occurred_on: "2026-04-02", note: "To the venue", booking_id: "b1", category_id: "c1" },
    ]);
    expect(screen.getByLabelText<HTMLInputElement>("Description").value).toBe("");
    expect(screen.getByLabelText<HTMLInputElement>("Amount").value).toBe("");
    expect(screen.getByLabelText<HTMLInputElement>("Note (optional)").value).toBe("");
    expect(screen.getByLabelText<HTMLInputElement>("Date").value).toBe("2026-04-02");

    service.routes.set("POST /money/expenses", () => ({ status: 400, body: { error: "'amount' must be above 0" } }));
    await user.type(screen.getByLabelText("Description"), "Lunch");
    await user.type(screen.getByLabelText("Amount"), "5");
    await user.click(screen.getByRole("button", { name: "Save" }));
    await screen.findByText("'amount' must be above 0");
    expect(screen.getByLabelText<HTMLInputElement>("Description").value).toBe("Lunch");
  });

  it("writes the report's files into the chosen folder, and refuses a start after the end or no sections", async () => {
    const b64 = (t: string) => Buffer.from(t).toString("base64");
    service.routes.set("GET /money/expense-categories", () => ({ status: 200, body: { categories: [] } }));
    service.routes.set("GET /clients?limit=500", () => ({
      status: 200,
      body: {
        clients: [
          { _id: "c2", name: "Zainab" },
          { _id: "c1", name: "Ada" },
        ],
      },
    }));
    service.routes.set(
      "GET /money/report?from=2026-03-01&to=2026-03-31&include=income,expenses,outstanding,buckets&format=both&methods=cash&clientId=c1",
      () => ({
        status: 200,
        body: {
          files: [
            { file_name: "money-2026-03.pdf", content_base64: b64("%PDF-1") },
            { file_name: "../income.csv", content_base64: b64("a,b\n") },
          ],
        },
      }),
    );
    const written: { path: string; data: number[] }[] = [];
    host.handlers.open_folder_dialog = () => "/tmp/reports/";
    host.handlers.write_binary_file = (a) => void written.push({ path: String(a.path), data: a.data as number[] });
    const user = userEvent.setup();
    render(
      <ToastHost>
        <ReportDialog open onOpenChange={() => {}} today="2026-04-10" />
      </ToastHost>,
    );
    const clients = () => [...screen.getByLabelText<HTMLSelectElement>("Client").options].map((o) => o.textContent);
    await waitFor(() => expect(clients()).toEqual(["All clients", "Ada", "Zainab"]));

    await user.selectOptions(screen.getByLabelText("Period"), "custom");
    await user.type(screen.getByLabelText("Start"), "2026-04-05");
    await user.type(screen.getByLabelText("End"), "2026-04-01");
    await user.click(screen.getByRole("button", { name: "Save PDF + CSV" }));
    expect(screen.getByRole("alert").textContent).toBe("Pick a start date before the end date.");
    await user.selectOptions(screen.getByLabelText("Period"), "last_month");
    for (const name of ["Money in", "Money out", "Still owed", "Set-aside buckets"]) await user.click(screen.getByRole("checkbox", { name: new RegExp(name) }));
    await user.click(screen.getByRole("button", { name: "Save PDF + CSV" }));
    expect(screen.getByRole("alert").textContent).toBe("Choose at least one section to include.");
    expect(service.calls.some((c) => c.path.startsWith("/money/report"))).toBe(false);

    for (const name of ["Money in", "Money out", "Still owed", "Set-aside buckets"]) await user.click(screen.getByRole("checkbox", { name: new RegExp(name) }));
    await user.click(screen.getByRole("button", { name: "Cash" }));
    await user.selectOptions(screen.getByLabelText("Client"), "c1");
    await user.click(screen.getByRole("button", { name: "Save PDF + CSV" }));
    await screen.findByText("Saved 2 files to reports");
    expect(written.map((w) => w.path)).toEqual(["/tmp/reports/money-2026-03.pdf", "/tmp/reports/..-income.csv"]);
    expect(String.fromCharCode(...written[0]!.data)).toBe("%PDF-1");
  });

  it("adds report recipients up to five, refuses a bad address, and puts the list back when the save fails", async () => {
    let saved = {
      enabled: false,
      recipients: ["a@x.io", "b@x.io", "c@x.io", "d@x.io"],
      owner_email: "me@studio.io",
      last_month: "2026-03",
      last_sent_period: null,
    };
    service.routes.set("GET /money/report-settings", () => ({ status: 200, body: saved }));
    service.routes.set("PATCH /money/report-settings", (c) => {
      saved = { ...saved, ...(JSON.parse(c.body) as object) };
      return { status: 200, body: saved };
    });
    const user = userEvent.setup();
    render(
      <ToastHost>
        <MonthlyEmail onExport={() => {}} />
      </ToastHost>,
    );
    const input = await screen.findByLabelText("Email address");
    await user.type(input, "not-an-address{Enter}");
    expect(screen.getByRole("alert").textContent).toBe("That doesn't look like an email address");
    await user.clear(input);
    await user.type(input, "  ME@studio.io {Enter}");
    expect(bodies("PATCH", "/money/report-settings")).toHaveLength(0);
    await user.type(input, " E@X.io {Enter}");
    await waitFor(() => expect(screen.queryByLabelText("Email address")).toBeNull());
    expect(bodies("PATCH", "/money/report-settings")).toEqual([{ recipients: ["a@x.io", "b@x.io", "c@x.io", "d@x.io", "e@x.io"] }]);
    expect(screen.getByText("Not sent yet")).toBeTruthy();

    service.routes.set("PATCH /money/report-settings", () => ({ status: 500, body: {} }));
    await user.click(screen.getByRole("button", { name: "Remove a@x.io" }));
    await screen.findByText("Couldn't save email settings");
    expect(screen.getByText("a@x.io")).toBeTruthy();

    service.routes.set("POST /money/report-email", () => ({ status: 200, body: { period: "2026-03", recipients: ["me@studio.io", "a@x.io"] } }));
    await user.click(screen.getByRole("button", { name: "Send March 2026 now" }));
    await screen.findByText("March 2026 report sent to 2 people");
    expect(bodies("POST", "/money/report-email")).toEqual([{ period: "2026-03" }]);
  });

  it("sends a payout change again with the e-mailed code and the same fields", async () => {
    const settings = {
      payoutRegion: "NG",
      currencyCode: "NGN",
      usePelgoCollectPayments: true,
      automaticCollectAvailable: true,
      payoutMethod: "bank",
      payoutBankName: "GTBank",
      payoutBankCode: "058",
      payoutBankAccountName: "Ada Studio",
      payoutBankAccountNumberMasked: "••••4321",
      payoutBankOptions: [
        { code: "058", name: "GTBank" },
        { code: "057", name: "Zenith Bank" },
      ],
    };
    service.routes.set("GET /money/payment-settings", () => ({ status: 200, body: settings }));
    let tries = 0;
    service.routes.set("PATCH /money/payment-settings", (c) => {
      const body = JSON.parse(c.body) as { payoutOtp?: string };
      tries += 1;
      if (!body.payoutOtp) return { status: 403, body: { error: "Confirm it's you", code: "PAYOUT_OTP_REQUIRED", emailHint: "a•••@example.com" } };
      if (body.payoutOtp !== "123456") return { status: 400, body: { error: "That code didn't work.", code: "PAYOUT_OTP_INVALID" } };
      return { status: 200, body: { ...settings, payoutBankCode: "057", payoutBankName: "Zenith Bank", payoutBankAccountNumberMasked: "••••2233" } };
    });
    const user = userEvent.setup();
    render(
      <ToastHost>
        <PaymentSettingsPane />
      </ToastHost>,
    );
    expect((await screen.findByLabelText("Account number")).closest(".field")!.textContent).toContain("Leave blank to keep ••••4321");
    await user.selectOptions(screen.getByLabelText("Payout bank"), "057");
    await user.type(screen.getByLabelText("Account number"), "1111-2222 33");
    await user.click(screen.getByRole("button", { name: "Save" }));
    const dialog = await screen.findByRole("dialog", { name: "Confirm it's you" });
    expect(dialog.textContent).toContain("We emailed a 6-digit code to a•••@example.com. It expires in 10 minutes.");
    await user.type(within(dialog).getByLabelText("Code"), "12 34");
    await user.click(within(dialog).getByRole("button", { name: "Confirm" }));
    expect(within(dialog).getByRole("alert").textContent).toBe("Enter the 6-digit code we emailed you.");
    await user.type(within(dialog).getByLabelText("Code"), "99");
    await user.click(within(dialog).getByRole("button", { name: "Confirm" }));
    await within(dialog).findByText("That code didn't work.");
    await user.clear(within(dialog).getByLabelText("Code"));
    await user.type(within(dialog).getByLabelText("Code"), "123-456");
    await user.click(within(dialog).getByRole("button", { name: "Confirm" }));
    await screen.findByText("Payment settings saved");
    const change = { payoutBankName: "Zenith Bank", payoutBankAccountNumber: "1111222233", payoutBankCode: "057" };
    expect(bodies("PATCH", "/money/payment-settings")).toEqual([change, { ...change, payoutOtp: "123499" }, { ...change, payoutOtp: "123456" }]);
    expect(tries).toBe(3);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });
});
