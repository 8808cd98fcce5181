// The messages and links for sending an invoice or receipt to the client outside e-mail.

export interface ShareSubject {
  clientName?: string;
  /** The invoice's label, e.g. "Extra deliverables". */
  label: string;
  /** 0 reads "Free". */
  price: number;
  link: string;
}

const greeting = (name: string | undefined) => `Hi ${name?.trim() || "there"},`;

export function invoiceMessage(s: ShareSubject, format: (amount: number) => string): string {
  const price = s.price > 0 ? format(s.price) : "Free";
  return [greeting(s.clientName), "", `Here's an invoice for ${s.label.toLowerCase()}.`, `${s.label}: ${price}.`, "", `View & pay: ${s.link}`].join("\n");
}

export function receiptMessage(s: ShareSubject, format: (amount: number) => string): string {
  const price = s.price > 0 ? format(s.price) : "Free";
  return [greeting(s.clientName), "", `Here's your receipt for ${s.label.toLowerCase()}.`, `${s.label}: ${price} — paid.`, "", `View receipt: ${s.link}`].join(
    "\n",
  );
}

/** The booking page opened on one extra-deliverables invoice; the booking URL may carry a query already. */
export const extraInvoiceLink = (bookingUrl: string, invoiceId: string): string =>
  `${bookingUrl}${bookingUrl.includes("?") ? "&" : "?"}invoice=${encodeURIComponent(invoiceId)}`;

export const smsLink = (phone: string, text: string): string => `sms:${phone.replace(/[^\d+]/g, "")}&body=${encodeURIComponent(text)}`;

/** The Instagram message link for a handle; none for an all-digits handle, which names no account. */
export function instagramLink(handle: string | undefined): string | undefined {
  const h = handle?.trim().replace(/^@/, "");
  if (!h || /^\d+$/.test(h)) return undefined;
  return `https://ig.me/m/${encodeURIComponent(h)}`;
}
