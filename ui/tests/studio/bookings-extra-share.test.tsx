// Sharing an extra-deliverables invoice and its receipt against a local service and a recording
// host: the link, the e-mail with the PDF, the text message and the Instagram message.
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { basename, join } from "node:path";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { clearResponseCaches } from "../../src/service/cache";
import { normalizeBooking } from "../../src/service/endpoints/bookings";
import { DownloadsProvider } from "../../src/galleries/downloads/DownloadsProvider";
import { ToastHost } from "../../src/shell/Toast";
import { ExtraInvoices } from "../../src/studio/bookings/detail/ExtraInvoices";
import type { FakeHost } from "../support/fakeHost";
import { signInAgainst, startLocalService, type LocalService } from "../support/localService";

afterEach(cleanup);

// The PDF writer's fonts come from the repository's asset folder.
const realFetch = globalThis.fetch;
vi.stubGlobal("fetch", (input: RequestInfo | URL, init?: RequestInit) => {
  const url = input instanceof Request ? input.url : String(input);
  if (/\.ttf(\?|$)/.test(url)) return Promise.resolve(new Response(readFileSync(join(__dirname, "../../../assets/fonts", basename(url.split("?")[0]!)))));
  return realFetch(input, init);
});

describe("sharing extra-deliverable invoices", { timeout: 30_000 }, () => {
  let service: LocalService;
  let host: FakeHost;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    host = signInAgainst(service);
    clearResponseCaches();
    host.handlers["shell:clipboard.writeText"] = () => null;
    host.handlers["shell:opener.openUrl"] = () => null;
  });

  const show = (client: Record<string, unknown>) =>
    render(
      <ToastHost>
        <DownloadsProvider>
          <ExtraInvoices
            booking={normalizeBooking({
              _id: "b1",
              bookingCode: "ABC",
              title: "Ade wedding",
              clientId: { _id: "c1", name: "Ade Bello", ...client },
              extraDeliverableInvoices: [
                { _id: "x1", label: "Extra Edits", price: 15_000, paid: false },
                { id: "x2", label: "Prints", price: 0, paid: true },
              ],
            })}
          />
        </DownloadsProvider>
      </ToastHost>,
    );
  const hostCalls = (cmd: string) => host.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  const choose = async (user: ReturnType<typeof userEvent.setup>, invoice: string, item: string) => {
    await user.click(screen.getByRole("button", { name: `Share ${invoice}` }));
    await user.click(await screen.findByRole("menuitem", { name: item }));
  };

  it("copies the link, e-mails the PDF, and sends the invoice text by SMS and Instagram", async () => {
    service.routes.set("POST /bookings/b1/extra-deliverable-invoices/x1/email", () => ({ status: 200, body: { ok: true } }));
    service.routes.set("GET /b/ABC", () => ({
      status: 200,
      body: {
        booking: {
          booking_code: "ABC",
          manualPayment: { bank: { bankName: "GTBank", bankAccountNumber: "0123456789", bankAccountName: "Lumen Ltd" }, mobileMoney: null },
        },
      },
    }));
    const user = userEvent.setup();
    show({ phone: "+234 801 234 5678", instagramHandle: "@ade.photos" });
    const link = `${service.url}/b/ABC?mode=extra&invoice=x1`;
    const text = `Hi Ade Bello,\n\nHere's an invoice for extra edits.\nExtra Edits: ₦15,000.\n\nView & pay: ${link}`;

    await choose(user, "Extra Edits", "Copy invoice link");
    await screen.findByText("Invoice link copied");
    expect(hostCalls("shell:clipboard.writeText")).toEqual([{ text: link }]);

    await choose(user, "Extra Edits", "SMS");
    await waitFor(() => expect(hostCalls("shell:opener.openUrl")).toEqual([{ url: `sms:+2348012345678&body=${encodeURIComponent(text)}` }]));

    await choose(user, "Extra Edits", "Instagram");
    await screen.findByText("Message copied — paste it in Instagram");
    expect(hostCalls("shell:clipboard.writeText")[1]).toEqual({ text });
    expect(hostCalls("shell:opener.openUrl")[1]).toEqual({ url: "https://ig.me/m/ade.photos" });

    await choose(user, "Extra Edits", "Email invoice");
    await screen.findByText("Invoice emailed", undefined, { timeout: 10_000 });
    const sent = service.calls.find((c) => c.path.endsWith("/x1/email"));
    const body = JSON.parse(sent!.body) as { pdfBase64: string; pdfFileName: string };
    expect(body.pdfFileName).toBe("Extra Edits.pdf");
    expect(atob(body.pdfBase64).slice(0, 5)).toBe("%PDF-");
    // The studio's collection account from the client's booking page is printed under the button.
    const pdfText = execFileSync("pdftotext", ["-", "-"], { input: Buffer.from(body.pdfBase64, "base64") }).toString();
    for (const s of ["Bank transfer", "Bank: GTBank", "Account number: 0123456789", "Account name: Lumen Ltd"]) expect(pdfText).toContain(s);
  });

  it("shares a free receipt, opens no Instagram link for an all-digits handle, and shows refusals", async () => {
    service.routes.set("POST /bookings/b1/extra-deliverable-invoices/x2/email-receipt", () => ({
      status: 400,
      body: { error: "The client has no e-mail address" },
    }));
    const user = userEvent.setup();
    show({ instagramHandle: "12345678" });

    expect(screen.getAllByRole("button", { name: /^Share / })).toHaveLength(2);
    await user.click(screen.getByRole("button", { name: "Share Prints" }));
    const items = await screen.findAllByRole("menuitem");
    expect(items.map((i) => i.textContent)).toEqual(["Copy receipt link", "Download receipt", "Email receipt", "WhatsApp", "SMS", "Instagram"]);
    // No phone on file: nothing to text.
    expect(screen.getByRole("menuitem", { name: "SMS" }).getAttribute("aria-disabled")).toBe("true");
    await user.click(screen.getByRole("menuitem", { name: "Instagram" }));
    await screen.findByText("Message copied — paste it in Instagram");
    expect(hostCalls("shell:clipboard.writeText")).toEqual([
      {
        text: `Hi Ade Bello,\n\nHere's your receipt for prints.\nPrints: Free — paid.\n\nView receipt: ${service.url}/b/ABC?mode=extra&invoice=x2`,
      },
    ]);
    expect(hostCalls("shell:opener.openUrl")).toEqual([]);

    await choose(user, "Prints", "Email receipt");
    await screen.findByText("The client has no e-mail address");
    service.routes.set("POST /bookings/b1/extra-deliverable-invoices/x1/whatsapp", () => ({ status: 400, body: { error: "The client has no phone number" } }));
    await choose(user, "Extra Edits", "WhatsApp");
    await screen.findByText("The client has no phone number");
  });
});
