// The share menu of a booking: invoice actions while money is due, receipt actions once paid.
import { useCallback } from "react";
import type { MenuItem } from "../../../components/Menu";
import { clipboard } from "../../../host";
import { emailInvoice, emailReceipt, getReceiptPdf, shareInvoice, whatsappInvoice, whatsappReceipt, type Booking } from "../../../service/endpoints/bookings";
import { getPublicBookingPage, type PaymentMeans } from "../../../service/endpoints/galleries";
import { useMoney } from "../../../shell/useMoney";
import { clientNameOf, displayTitle } from "../../../service/bookingNames";
import { dateRange } from "../invoice/pdfText";
import type { BookingMoney } from "../logic/bookingMoney";
import { invoiceNumberLabel } from "../logic/invoiceBreakdown";
import { saveToChosenFolder } from "../../../host/files";
import { base64Of, bytesOf } from "../../../lib/base64";
import { useShareAction } from "./useShareAction";

export const NO_PRICE_TEXT = "Add packages and pricing to build this invoice.";

/** The studio named on the booking's documents: the owner studio of a shared booking, else the user's. */
export const studioNameOf = (b: Booking): string => b.studio?.name?.trim() || b.ownerName?.trim() || "Your photographer";

/** How the client pays by hand, as their booking page gives it; none without a code or when the page fails. */
export const paymentMeansOf = async (b: Booking): Promise<PaymentMeans> => (b.bookingCode ? (await getPublicBookingPage(b.bookingCode)).payment : {});

export function useInvoiceSharing(booking: Booking, money: BookingMoney): MenuItem[] {
  const { currencyCode, symbol } = useMoney();
  const run = useShareAction(booking.id);

  const makePdf = useCallback(
    async (shared: { booking_url: string; invoice_number?: string }) => {
      // The service answers the number bare or already labelled ("INV-0001").
      const given = shared.invoice_number?.trim();
      const number = given ? (/^INV-\d+$/.test(given) ? given : invoiceNumberLabel(given)) : undefined;
      // The PDF writer and its fonts load only when an invoice is first made.
      const [{ buildInvoicePdf }, { invoiceFonts }, payment] = await Promise.all([
        import("../invoice/invoicePdf"),
        import("../invoice/invoiceFonts"),
        paymentMeansOf(booking),
      ]);
      const bytes = await buildInvoicePdf(
        {
          studio: { name: studioNameOf(booking), location: booking.studio?.location, email: booking.studio?.email },
          invoiceNumber: number,
          createdAt: booking.createdAt,
          clientName: clientNameOf(booking),
          dateRange:
            booking.eventEndDate && booking.eventDate && booking.eventEndDate > booking.eventDate
              ? dateRange(booking.eventDate, booking.eventEndDate)
              : undefined,
          title: displayTitle(booking),
          breakdown: money.breakdown,
          walk: money.walk,
          currencyCode,
          currencySymbol: symbol,
          bookingUrl: shared.booking_url,
          payment,
          note: booking.customNote,
        },
        await invoiceFonts(),
      );
      return { bytes, fileName: `${number ?? "invoice"}.pdf` };
    },
    [booking, money, currencyCode, symbol],
  );

  if (!(money.breakdown.total > 0)) return [{ label: NO_PRICE_TEXT, disabled: true, onSelect: () => {} }];

  if (money.breakdown.balance <= 0) {
    return [
      {
        label: "Copy receipt link",
        onSelect: () =>
          void run(async () => {
            await clipboard.writeText((await shareInvoice(booking.id)).booking_url);
            return "Receipt link copied";
          }, "Could not share receipt"),
      },
      {
        label: "Download receipt",
        onSelect: () =>
          void run(async () => {
            const pdf = await getReceiptPdf(booking.id);
            return (await saveToChosenFolder(pdf.file_name, bytesOf(pdf.pdf_base64))) ? "Receipt downloaded" : undefined;
          }, "Could not download receipt"),
      },
      {
        label: "Email receipt",
        onSelect: () =>
          void run(async () => {
            await emailReceipt(booking.id);
            return "Receipt emailed";
          }, "Could not email receipt"),
      },
      {
        label: "WhatsApp",
        onSelect: () =>
          void run(async () => {
            await whatsappReceipt(booking.id);
            return "Receipt sent via WhatsApp";
          }, "Could not send WhatsApp message"),
      },
    ];
  }
  return [
    {
      label: "Copy invoice link",
      onSelect: () =>
        void run(async () => {
          const first = !booking.invoiceSharedAt;
          await clipboard.writeText((await shareInvoice(booking.id)).booking_url);
          return first ? "Invoice shared — link copied" : "Invoice link copied";
        }, "Could not share invoice"),
    },
    {
      label: "Download invoice",
      onSelect: () =>
        void run(async () => {
          const pdf = await makePdf(await shareInvoice(booking.id));
          return (await saveToChosenFolder(pdf.fileName, pdf.bytes)) ? "Invoice downloaded" : undefined;
        }, "Could not download invoice"),
    },
    {
      label: "Email invoice",
      onSelect: () =>
        void run(async () => {
          const pdf = await makePdf(await shareInvoice(booking.id));
          const { recipient_count } = await emailInvoice(booking.id, { pdfBase64: base64Of(pdf.bytes), pdfFileName: pdf.fileName });
          return recipient_count === 0 ? "No email address on file — add one to the client to email this invoice" : "Invoice emailed";
        }, "Could not email invoice"),
    },
    {
      label: "WhatsApp",
      onSelect: () =>
        void run(async () => {
          await whatsappInvoice(booking.id);
          return "Invoice sent via WhatsApp";
        }, "Could not send WhatsApp message"),
    },
  ];
}
