// Editing a booking with the booking form: the form filled from the booking, and the PATCH body
// of what changed. Pricing is sent whole when any of it changed and it is not locked.
import type { Booking, BookingDraft, PaymentInstallment } from "../../../service/endpoints/bookings";
import { recordNumber } from "../../../lib/amounts";
import { createRequest, type BookingForm, type SoldItem } from "./createRequest";

type Sold = NonNullable<Booking["serviceIds"]>[number];

function soldItems(items: Sold[] | undefined, quantities: { id?: string; quantity: number }[], priceOf: (o: Exclude<Sold, string>) => number): SoldItem[] {
  return (items ?? []).flatMap((o) =>
    typeof o === "string" || !o.name
      ? []
      : [
          {
            id: o._id,
            name: o.name,
            price: priceOf(o),
            quantity: quantities.find((q) => q.id === o._id)?.quantity ?? 1,
          },
        ],
  );
}

const num = (v: unknown, name: string) => recordNumber(v, name) ?? 0;

export function formOfBooking(b: Booking): BookingForm {
  const discountPercent = num(b.discountPercent, "discountPercent");
  const depositPercent = num(b.depositPercent, "depositPercent");
  const plan: PaymentInstallment[] = (b.paymentSchedule ?? []).map((p) => ({
    label: p.label,
    percent: p.percent,
    dueOn: p.dueOn,
    ...(p.dueDate ? { dueDate: p.dueDate } : {}),
  }));
  return {
    title: b.title ?? "",
    bookingType: b.bookingType ?? "shoot",
    eventDate: b.eventDate?.slice(0, 10) ?? "",
    eventEndDate: b.eventEndDate?.slice(0, 10) ?? "",
    isAllDay: b.isAllDay === true,
    eventTime: b.eventTime ?? "",
    eventEndTime: b.eventEndTime ?? "",
    eventLocation: b.eventLocation ?? "",
    calendarId: b.calendarId ?? "",
    headcount: b.headcount,
    packages: soldItems(
      b.serviceIds,
      (b.serviceQuantities ?? []).map((q) => ({ id: q.serviceId, quantity: q.quantity })),
      (o) => num("basePrice" in o ? o.basePrice : 0, "basePrice"),
    ),
    addOns: soldItems(
      b.addOnIds,
      (b.addOnQuantities ?? []).map((q) => ({ id: q.addOnId, quantity: q.quantity })),
      (o) => num("price" in o ? o.price : 0, "price"),
    ),
    quoteLines: b.quoteLines ?? [],
    locationFee: num(b.locationFee, "locationFee") || undefined,
    customNote: b.customNote ?? "",
    discount: discountPercent > 0 ? { kind: "percent", value: discountPercent } : { kind: "amount", value: num(b.discountAmount, "discountAmount") },
    vatRate: num(b.vatRate, "vatRate") || undefined,
    taxLabel: b.taxLabel ?? "",
    deposit: depositPercent > 0 ? { kind: "percent", value: depositPercent } : { kind: "amount", value: num(b.depositAmount, "depositAmount") },
    installments: plan.length > 0 ? plan : undefined,
    allowConflict: false,
  };
}

const PRICING: (keyof BookingDraft)[] = [
  "services",
  "addOns",
  "serviceQuantities",
  "addOnQuantities",
  "quoteLines",
  "vatRate",
  "taxLabel",
  "depositPercent",
  "discountAmount",
  "discountPercent",
  "amounts",
];
const same = (a: unknown, b: unknown) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

/** The changed fields; pricing only when it changed and is not locked. Throws `InputError` when the pricing cannot be computed. */
export function editRequest(before: BookingForm, after: BookingForm, pricingLocked: boolean): Partial<BookingDraft> {
  const was = createRequest(before);
  const now = createRequest(after);
  const body: Partial<BookingDraft> = {};
  const title = now.title ?? "Project";
  if (title !== was.title) Object.assign(body, { title, eventTitle: title });
  if (after.eventDate !== before.eventDate) body.eventDate = after.eventDate || undefined;
  if (!same(now.eventEndDate, was.eventEndDate)) body.eventEndDate = now.eventEndDate;
  if (after.eventLocation.trim() !== before.eventLocation.trim()) body.eventLocation = after.eventLocation.trim();
  if (after.isAllDay !== before.isAllDay || after.eventTime !== before.eventTime || after.eventEndTime !== before.eventEndTime) {
    body.isAllDay = after.isAllDay;
    body.eventTime = after.isAllDay ? null : after.eventTime || null;
    if (!after.isAllDay) body.eventEndTime = after.eventEndTime || undefined;
  }
  if (after.calendarId !== before.calendarId) body.calendarId = after.calendarId || undefined;
  if (after.customNote.trim() !== before.customNote.trim()) body.customNote = after.customNote.trim();
  if (!same(after.installments, before.installments)) body.paymentSchedule = after.installments ?? [];
  if (!same(after.locationFee, before.locationFee)) body.locationFee = after.locationFee ?? 0;
  if (!pricingLocked && PRICING.some((k) => !same(now[k], was[k]))) {
    const services = now.services ?? after.packages.map((p) => ({ id: p.id }));
    const addOns = now.addOns ?? after.addOns.map((a) => ({ id: a.id }));
    Object.assign(body, {
      services,
      addOns,
      serviceQuantities: now.serviceQuantities,
      addOnQuantities: now.addOnQuantities,
      quoteLines: now.quoteLines,
      vatRate: now.vatRate,
      taxLabel: now.taxLabel ?? null,
      depositPercent: now.depositPercent,
      discountAmount: after.discount.kind === "amount" ? after.discount.value : 0,
      discountPercent: after.discount.kind === "percent" ? after.discount.value : 0,
      amounts: now.amounts ?? { clientTotal: 0, depositAmount: 0, discountAmount: 0 },
    });
  }
  return body;
}
