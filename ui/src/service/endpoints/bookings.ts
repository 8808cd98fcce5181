// Bookings: the record and its status, invoices, receipts and payments, extra-deliverable
// invoices, the month calendar, conflicts and booking members.
import { bool, field, id as readId, text } from "../normalize";
import { asRecord, type Raw } from "../../lib/json";
import { listIn, recordIn, withId } from "./answers";
import { getJson, send } from "./request";

export type BookingGroup = "upcoming" | "in_progress" | "delivered" | "cancelled";

export interface PaymentInstallment {
  _id?: string;
  label: string;
  percent: number;
  dueOn: "immediately" | "event_date" | "delivery_date" | "fixed_date";
  dueDate?: string;
}

export interface QuoteLine {
  ruleType: string;
  label: string;
  quantity: number;
  unitAmount: number;
  amount: number;
  ruleText?: string;
}

export interface BookingAmounts {
  clientTotal?: number;
  depositAmount?: number;
  discountAmount?: number;
}

export interface PermissionFlags {
  canUploadSelection: boolean;
  canUploadEdited: boolean;
  canViewSelections: boolean;
  canViewGallery: boolean;
  canManageEvents: boolean;
  canCreateBookings: boolean;
  canCreateExpenses: boolean;
  canManageCalendar: boolean;
}

/**
 * A booking with its two-spelling fields folded into one: `id`, `bookingCode`, `isShared`,
 * `clientName`, `customNote`, `ownerName` and `ownerAvatarUrl`. Everything else as the service sends it.
 */
export interface Booking {
  id: string;
  _id?: string;
  bookingCode?: string;
  title?: string;
  eventTitle?: string;
  createdAt?: string;
  status?: string;
  isShared: boolean;
  ownerName?: string;
  ownerAvatarUrl?: string;
  userId?: string;
  studio?: { name?: string; location?: string; email?: string; logo_url?: string };
  access?: { allowed_event_ids?: string[]; permissions?: Record<string, boolean> };
  clientId?: string | Raw;
  leadId?: string | Raw;
  clientName?: string;
  client_avatar_url?: string;
  eventDate?: string;
  eventEndDate?: string;
  eventTime?: string;
  eventEndTime?: string;
  eventHours?: number;
  isAllDay?: boolean;
  eventLocation?: string;
  headcount?: number;
  calendarId?: string;
  reminderOffsetsMinutes?: number[];
  deliveryDate?: string;
  serviceIds?: (string | { _id: string; name?: string; basePrice?: number })[];
  serviceName?: string;
  serviceQuantities?: { serviceId: string; quantity: number }[];
  addOnIds?: (string | { _id: string; name?: string; price?: number })[];
  addOnQuantities?: { addOnId: string; quantity: number }[];
  quoteLines?: QuoteLine[];
  basePrice?: number;
  locationFee?: number;
  totalAmount?: number;
  depositPercent?: number;
  depositAmount?: number;
  discountPercent?: number;
  discountAmount?: number;
  vatRate?: number;
  vatAmount?: number;
  taxLabel?: string;
  amountPaid?: number;
  paymentDueDate?: string;
  paymentSchedule?: PaymentInstallment[];
  invoiceSharedAt?: string | null;
  customNote?: string;
  extraDeliverableInvoices?: ExtraDeliverableInvoice[];
  events?: Raw[];
  workflowMode?: string;
  paymentMode?: string;
  bookingType?: "shoot" | "event";
}

/** The create request; the booking form decides which fields it fills. */
export interface BookingDraft {
  clientId?: string;
  client?: { name: string; email?: string; phone?: string };
  leadId?: string;
  services?: { id: string }[];
  addOns?: { id: string }[];
  serviceIds?: string[];
  addOnIds?: string[];
  quoteLines?: QuoteLine[];
  addOnQuantities?: { addOnId: string; quantity: number }[];
  serviceQuantities?: { serviceId: string; quantity: number }[];
  title?: string;
  eventTitle?: string;
  eventDate?: string;
  eventEndDate?: string;
  reminderOffsetsMinutes?: number[];
  eventLocation?: string;
  calendarId?: string;
  headcount?: number;
  isAllDay?: boolean;
  eventTime?: string | null;
  eventEndTime?: string;
  eventHours?: number | null;
  locationFee?: number;
  customNote?: string;
  vatRate?: number;
  taxLabel?: string;
  paymentSchedule?: PaymentInstallment[];
  paymentDueDate?: string;
  paymentMode?: "pay_now";
  workflowMode?: string;
  depositPercent?: number;
  discountAmount?: number;
  discountPercent?: number;
  amounts?: BookingAmounts;
  studioMembershipId?: string;
  bookingType?: "shoot" | "event";
  assigneeTeamMemberIds?: string[];
  ownerAssigned?: boolean;
  allowConflict?: boolean;
}

export interface BookingListQuery {
  limit?: number;
  skip?: number;
  shared_only?: boolean;
  owned_only?: boolean;
  standalone_only?: boolean;
  group?: BookingGroup;
  status?: string;
  q?: string;
}

export interface ExtraDeliverableInvoice {
  id: string;
  label?: string;
  /** 0 means free. */
  price: number;
  paid?: boolean;
}

export interface ReceiptPdf {
  file_name: string;
  pdf_base64: string;
}

export interface InvoicePdf {
  pdfBase64: string;
  pdfFileName: string;
}

export interface PaymentRecord {
  type: "deposit" | "balance";
  amount: number;
  method: string;
  note?: string;
}

export interface CalendarEntry {
  bookingId?: string;
  title?: string;
  status?: string;
  eventTime?: string;
  calendarId?: string;
  [field: string]: unknown;
}

export interface CalendarMonth {
  days: Record<string, CalendarEntry[]>;
  unscheduled?: CalendarEntry[];
}

export interface ConflictCheck {
  calendarId?: string;
  eventDate: string;
  eventEndDate?: string;
  eventTime?: string;
  eventEndTime?: string;
  isAllDay?: boolean;
  bookingType?: "shoot" | "event";
  excludeBookingId?: string;
  studioMembershipId?: string;
}

export interface QuoteSuggestion {
  ruleType: string;
  label?: string;
  quantity?: number;
  unitAmount?: number;
  addOnId?: string;
}

export interface BookingMember {
  id: string;
  team_member_id: string;
  display_name?: string;
  invite_email?: string;
  role: string;
  permissions: PermissionFlags;
  allowed_event_ids: string[];
}

const PERMISSION_FLAGS: (keyof PermissionFlags)[] = [
  "canUploadSelection",
  "canUploadEdited",
  "canViewSelections",
  "canViewGallery",
  "canManageEvents",
  "canCreateBookings",
  "canCreateExpenses",
  "canManageCalendar",
];

/** Each flag from its camel-case key, else its snake-case key; absent flags are off. */
export function readPermissions(raw: unknown): PermissionFlags {
  const o = asRecord(raw);
  const flags = {} as PermissionFlags;
  for (const f of PERMISSION_FLAGS) flags[f] = bool(field(o, f)) === true;
  return flags;
}

export function normalizeBooking(raw: unknown): Booking {
  const o = asRecord(raw);
  const owner = asRecord(o.owner);
  return {
    ...(o as Partial<Booking>),
    id: readId(field(o, "_id", ["id"])) ?? "",
    bookingCode: text(field(o, "bookingCode")),
    isShared: bool(field(o, "isShared")) === true,
    clientName: text(field(o, "clientName")),
    customNote: text(field(o, "customNote")),
    ownerName: text(field(owner, "name")) ?? text(field(o, "ownerName")),
    ownerAvatarUrl: text(field(owner, "avatarUrl")),
    extraDeliverableInvoices: Array.isArray(o.extraDeliverableInvoices) ? o.extraDeliverableInvoices.map(extraInvoiceIn) : undefined,
  };
}

/** A booking answered bare or under `booking`. */
const bookingIn = (body: unknown): Booking => normalizeBooking(recordIn(body, "booking"));

const invoicePath = (bookingId: string, invoiceId: string) => `/bookings/${bookingId}/extra-deliverable-invoices/${invoiceId}`;

export async function listBookings(q: BookingListQuery): Promise<Booking[]> {
  const body = await getJson("/bookings", {
    limit: q.limit,
    skip: q.skip,
    shared_only: q.shared_only ? "true" : undefined,
    owned_only: q.owned_only ? "true" : undefined,
    standalone_only: q.standalone_only ? "true" : undefined,
    group: q.group,
    status: q.status,
    q: q.q,
  });
  return listIn(body, "bookings").map(normalizeBooking);
}

export function listSharedBookings(): Promise<Booking[]> {
  return listBookings({ shared_only: true });
}

export async function createBooking(draft: BookingDraft): Promise<Booking> {
  return bookingIn(await send("POST", "/bookings", draft));
}

export async function getBooking(id: string): Promise<Booking> {
  return bookingIn(await getJson(`/bookings/${id}`));
}

export async function updateBooking(id: string, changes: Partial<BookingDraft>): Promise<Booking> {
  return bookingIn(await send("PATCH", `/bookings/${id}`, changes));
}

export async function moveBookingToGroup(id: string, group: BookingGroup): Promise<{ booking: Booking; status: string }> {
  const body = asRecord(await send("PATCH", `/bookings/${id}/status`, { group }));
  const booking = bookingIn(body);
  return { booking, status: text(body.status) ?? booking.status ?? "" };
}

export async function cancelBooking(id: string): Promise<Booking> {
  return bookingIn(await send("POST", `/bookings/${id}/cancel`));
}

export async function approveBooking(id: string): Promise<Booking> {
  return bookingIn(await send("POST", `/bookings/${id}/approve`));
}

export async function declineBooking(id: string): Promise<Booking> {
  return bookingIn(await send("POST", `/bookings/${id}/decline`));
}

export function shareInvoice(id: string): Promise<{ booking_url: string; invoice_shared_at: string; invoice_number?: string }> {
  return send("POST", `/bookings/${id}/share-invoice`);
}

export function emailInvoice(id: string, pdf: InvoicePdf): Promise<{ recipient_count: number }> {
  return send("POST", `/bookings/${id}/email-invoice`, pdf);
}

export function whatsappInvoice(id: string): Promise<{ invoice_shared_at: string }> {
  return send("POST", `/bookings/${id}/whatsapp-invoice`);
}

export async function emailReceipt(id: string): Promise<void> {
  await send("POST", `/bookings/${id}/email-receipt`);
}

export async function whatsappReceipt(id: string): Promise<void> {
  await send("POST", `/bookings/${id}/whatsapp-receipt`);
}

export function getReceiptPdf(id: string): Promise<ReceiptPdf> {
  return getJson(`/bookings/${id}/receipt-pdf`);
}

export async function recordPayment(id: string, payment: PaymentRecord): Promise<Booking> {
  return bookingIn(await send("POST", `/bookings/${id}/record-payment`, payment));
}

/** The month as YYYY-MM. */
export function getBookingCalendar(month: string): Promise<CalendarMonth> {
  return getJson("/bookings/calendar", { month });
}

export function checkConflicts(check: ConflictCheck): Promise<{ conflicts: Raw[]; blockedDate?: Raw | null }> {
  return send("POST", "/bookings/check-conflicts", check);
}

export async function getQuoteSuggestions(id: string): Promise<QuoteSuggestion[]> {
  return listIn<QuoteSuggestion>(await getJson(`/bookings/${id}/quote-suggestions`), "suggestions");
}

export async function createExtraInvoice(id: string, invoice: { price: number; label: string }): Promise<ExtraDeliverableInvoice> {
  return extraInvoiceIn(await send("POST", `/bookings/${id}/extra-deliverable-invoices`, invoice));
}

export async function updateExtraInvoice(id: string, invoiceId: string, changes: { price?: number; label?: string }): Promise<ExtraDeliverableInvoice> {
  return extraInvoiceIn(await send("PATCH", invoicePath(id, invoiceId), changes));
}

export async function deleteExtraInvoice(id: string, invoiceId: string): Promise<void> {
  await send("DELETE", invoicePath(id, invoiceId));
}

export async function emailExtraInvoice(id: string, invoiceId: string, pdf: InvoicePdf): Promise<void> {
  await send("POST", `${invoicePath(id, invoiceId)}/email`, pdf);
}

export async function whatsappExtraInvoice(id: string, invoiceId: string): Promise<void> {
  await send("POST", `${invoicePath(id, invoiceId)}/whatsapp`);
}

export async function emailExtraReceipt(id: string, invoiceId: string): Promise<void> {
  await send("POST", `${invoicePath(id, invoiceId)}/email-receipt`);
}

export async function whatsappExtraReceipt(id: string, invoiceId: string): Promise<void> {
  await send("POST", `${invoicePath(id, invoiceId)}/whatsapp-receipt`);
}

export function getExtraReceiptPdf(id: string, invoiceId: string): Promise<ReceiptPdf> {
  return getJson(`${invoicePath(id, invoiceId)}/receipt-pdf`);
}

export async function recordExtraPayment(id: string, invoiceId: string, payment: { method: string; note?: string }): Promise<ExtraDeliverableInvoice> {
  return extraInvoiceIn(await send("POST", `${invoicePath(id, invoiceId)}/record-payment`, payment));
}

/** An invoice answered bare or under `invoice`, with its id from `id` or `_id`. */
function extraInvoiceIn(body: unknown): ExtraDeliverableInvoice {
  return withId<ExtraDeliverableInvoice>(recordIn(body, "invoice"));
}

export async function listBookingMembers(id: string): Promise<BookingMember[]> {
  return listIn<Raw>(await getJson(`/bookings/${id}/members`), "members").map((m) => ({
    ...(m as Partial<BookingMember>),
    id: readId(m.id) ?? "",
    team_member_id: readId(m.team_member_id) ?? "",
    role: text(m.role) ?? "",
    permissions: readPermissions(m.permissions),
    allowed_event_ids: Array.isArray(m.allowed_event_ids) ? (m.allowed_event_ids as string[]) : [],
  }));
}

/** `allowed_event_ids` only when the member is limited to some collections. */
export async function addBookingMember(
  id: string,
  member: { team_member_id: string; permissions: PermissionFlags; allowed_event_ids?: string[] },
): Promise<void> {
  await send("POST", `/bookings/${id}/members`, member);
}

/** An empty `allowed_event_ids` lifts the limit. */
export async function updateBookingMember(id: string, memberId: string, change: { permissions: PermissionFlags; allowed_event_ids: string[] }): Promise<void> {
  await send("PATCH", `/bookings/${id}/members/${memberId}`, change);
}

export async function removeBookingMember(id: string, memberId: string): Promise<void> {
  await send("DELETE", `/bookings/${id}/members/${memberId}`);
}

export async function leaveBooking(id: string): Promise<void> {
  await send("POST", `/bookings/${id}/members/leave`);
}
