// The share menu of an extra-deliverables invoice: its link, e-mail with the PDF, WhatsApp, a
// text message and an Instagram message; once paid, the same for its receipt.
import type { MenuItem } from "../../../components/Menu";
import { clipboard, opener } from "../../../host";
import {
  emailExtraInvoice,
  emailExtraReceipt,
  getExtraReceiptPdf,
  whatsappExtraInvoice,
  whatsappExtraReceipt,
  type Booking,
  type ExtraDeliverableInvoice,
} from "../../../service/endpoints/bookings";
import { text } from "../../../service/normalize";
import { galleryLink } from "../../../service/gallerySharing";
import { useMoney } from "../../../shell/useMoney";
import { clientNameOf } from "../../../service/bookingNames";
import { saveToChosenFolder } from "../../../host/files";
import { base64Of, bytesOf } from "../../../lib/base64";
import { extraInvoiceLink, instagramLink, invoiceMessage, receiptMessage, smsLink } from "./shareTexts";
import { paymentMeansOf, studioNameOf } from "./useInvoiceSharing";
import { useShareAction } from "./useShareAction";

export const INSTAGRAM_COPIED = "Message copied — paste it in Instagram";

export const extraLabelOf = (i: ExtraDeliverableInvoice): string => i.label?.trim() || "Extra deliverables";

function clientContact(b: Booking): { phone?: string; instagram?: string } {
  const c = b.clientId;
  if (typeof c !== "object" || c === null) return {};
  return { phone: text(c.phone), instagram: text(c.instagramHandle) ?? text(c.instagram_handle) };
}

export function useExtraInvoiceSharing(booking: Booking, invoice: ExtraDeliverableInvoice): MenuItem[] {
  const { format, symbol } = useMoney();
  const run = useShareAction(booking.id);
  const label = extraLabelOf(invoice);
  const link = booking.bookingCode ? extraInvoiceLink(galleryLink(booking.bookingCode, undefined, { extra: true }), invoice.id) : "";
  const subject = { clientName: clientNameOf(booking), label, price: invoice.price, link };
  const message = invoice.paid ? receiptMessage(subject, format) : invoiceMessage(subject, format);
  const { phone, instagram } = clientContact(booking);
  const noun = invoice.paid ? "receipt" : "invoice";
  const Noun = invoice.paid ? "Receipt" : "Invoice";

  const makePdf = async () => {
    const [{ buildExtraInvoicePdf }, { invoiceFonts }, payment] = await Promise.all([
      import("../invoice/invoicePdf"),
      import("../invoice/invoiceFonts"),
      paymentMeansOf(booking),
    ]);
    const bytes = await buildExtraInvoicePdf(
      {
        studioName: studioNameOf(booking),
        label,
        clientName: subject.clientName,
        price: invoice.price,
        paid: !!invoice.paid,
        currencySymbol: symbol,
        payUrl: link || undefined,
        payment,
      },
      await invoiceFonts(),
    );
    return { bytes, fileName: `${label.replace(/[/\\]/g, "-")}.pdf` };
  };

  const copyLink: MenuItem = {
    label: `Copy ${noun} link`,
    disabled: !link,
    onSelect: () =>
      void run(async () => {
        await clipboard.writeText(link);
        return `${Noun} link copied`;
      }, `Could not share ${noun}`),
  };
  const sms: MenuItem = {
    label: "SMS",
    disabled: !phone,
    onSelect: () =>
      void run(async () => {
        if (phone) await opener.openUrl(smsLink(phone, message));
        return undefined;
      }, "Could not open messages"),
  };
  const instagramItem: MenuItem = {
    label: "Instagram",
    onSelect: () =>
      void run(async () => {
        await clipboard.writeText(message);
        const dm = instagramLink(instagram);
        if (dm) await opener.openUrl(dm);
        return INSTAGRAM_COPIED;
      }, "Could not copy the message"),
  };

  if (invoice.paid) {
    return [
      copyLink,
      {
        label: "Download receipt",
        onSelect: () =>
          void run(async () => {
            const pdf = await getExtraReceiptPdf(booking.id, invoice.id);
            return (await saveToChosenFolder(pdf.file_name, bytesOf(pdf.pdf_base64))) ? "Receipt downloaded" : undefined;
          }, "Could not download receipt"),
      },
      {
        label: "Email receipt",
        onSelect: () =>
          void run(async () => {
            await emailExtraReceipt(booking.id, invoice.id);
            return "Receipt emailed";
          }, "Could not email receipt"),
      },
      {
        label: "WhatsApp",
        onSelect: () =>
          void run(async () => {
            await whatsappExtraReceipt(booking.id, invoice.id);
            return "Receipt sent via WhatsApp";
          }, "Could not send WhatsApp message"),
      },
      sms,
      instagramItem,
    ];
  }
  return [
    copyLink,
    {
      label: "Email invoice",
      onSelect: () =>
        void run(async () => {
          const pdf = await makePdf();
          await emailExtraInvoice(booking.id, invoice.id, { pdfBase64: base64Of(pdf.bytes), pdfFileName: pdf.fileName });
          return "Invoice emailed";
        }, "Could not email invoice"),
    },
    {
      label: "WhatsApp",
      onSelect: () =>
        void run(async () => {
          await whatsappExtraInvoice(booking.id, invoice.id);
          return "Invoice sent via WhatsApp";
        }, "Could not send WhatsApp message"),
    },
    sms,
    instagramItem,
  ];
}
