// Creating a booking: client, when and where, what is sold, discount, VAT, deposit and installments,
// with the conflict check and a per-session draft.
import { useEffect, useMemo, useState } from "react";
import { AmountInput } from "../../../components/AmountInput";
import { Confirm, Dialog } from "../../../components/Dialog";
import { TextField } from "../../../components/Form";
import { cacheKeys, invalidateBooking } from "../../../service/cache";
import { localKeys, sessionKeys, type StorageKey } from "../../../service/keys";
import { localGet, localRemove, localSet } from "../../../service/store";
import { listClients } from "../../../service/endpoints/clients";
import { createBooking, updateBooking, type Booking } from "../../../service/endpoints/bookings";
import { listExtras, listServices } from "../../../service/endpoints/rateCard";
import { ApiError, serviceMessage } from "../../../service/errors";
import { useServiceData } from "../../../service/data/useServiceData";
import { useMoney } from "../../../shell/useMoney";
import { useToast } from "../../../lib/toast";
import { InputError } from "../../../lib/inputError";
import { DRAFT_SCHEMA_VERSION, currentDraft, rememberedDepositPercent } from "../logic/formDraft";
import { evenShares, planError } from "../logic/planEditor";
import { pricingLockReason } from "../logic/pricingLock";
import { createRequest, createdMessage, formQuote, type BookingForm } from "./createRequest";
import { editRequest, formOfBooking } from "./editRequest";
import { ItemPicker } from "./itemPicker";
import { useConflictCheck } from "./useConflictCheck";

const NEW_CLIENT = "__new";

function emptyForm(clientId?: string): BookingForm {
  return {
    clientId,
    title: "",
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
    deposit: { kind: "percent", value: rememberedDepositPercent(localGet(localKeys.bookingLastDepositPercent)) },
    allowConflict: false,
  };
}

function restoredDraft(key: StorageKey): BookingForm | undefined {
  try {
    return currentDraft<BookingForm & { schemaVersion: number }>(JSON.parse(localGet(key) ?? "null"));
  } catch {
    return undefined;
  }
}

/** Creates a booking, or edits `booking` when given (no draft is kept for an edit). */
export function CreateBookingDialog({
  open,
  onOpenChange,
  clientId,
  onCreated,
  booking,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  clientId?: string;
  onCreated: (id: string) => void;
  booking?: Booking;
}) {
  const key = sessionKeys.createBookingDraft("booking", clientId ?? null);
  const [initial] = useState<BookingForm | undefined>(() => (booking ? formOfBooking(booking) : undefined));
  const [form, setForm] = useState<BookingForm>(() => initial ?? restoredDraft(key) ?? emptyForm(clientId));
  const [resumed] = useState(() => !booking && restoredDraft(key) !== undefined);
  const locked = booking ? pricingLockReason(booking) : undefined;
  const [installmentCount, setInstallmentCount] = useState(form.installments?.length ?? 1);
  const [error, setError] = useState<string>();
  const [clash, setClash] = useState<string>();
  const [askTitleOnly, setAskTitleOnly] = useState(false);
  const toast = useToast();
  const { format, symbol } = useMoney();
  const clients = useServiceData(open ? cacheKeys.clientsList() : null, () => listClients());
  const services = useServiceData(open ? cacheKeys.rateCardServices : null, () => listServices());
  const extras = useServiceData(open ? cacheKeys.rateCardExtras : null, () => listExtras());
  const conflict = useConflictCheck({
    calendarId: form.calendarId || undefined,
    eventDate: form.eventDate || undefined,
    eventEndDate: form.eventEndDate || undefined,
    eventTime: form.isAllDay ? undefined : form.eventTime || undefined,
    eventEndTime: form.isAllDay ? undefined : form.eventEndTime || undefined,
    isAllDay: form.isAllDay,
    bookingType: form.bookingType,
    excludeBookingId: booking?.id,
  });

  useEffect(() => {
    if (resumed && open) toast("Resumed your unsaved draft for this booking");
  }, [resumed, open, toast]);
  // Every edit is kept for this browser session, so a closed form comes back as it was left.
  const save = (next: BookingForm) => {
    setForm(next);
    if (!booking) localSet(key, JSON.stringify({ ...next, schemaVersion: DRAFT_SCHEMA_VERSION }));
  };
  const set = <K extends keyof BookingForm>(k: K, v: BookingForm[K]) => save({ ...form, [k]: v });
  const chooseClient = (value: string) =>
    save({
      ...form,
      clientId: value && value !== NEW_CLIENT ? value : undefined,
      newClient: value === NEW_CLIENT ? (form.newClient ?? { name: "", email: "" }) : undefined,
    });
  const setNewClient = (patch: Partial<{ name: string; email: string }>) => set("newClient", { name: "", email: "", ...form.newClient, ...patch });
  const priced = useMemo(() => {
    try {
      return formQuote(form);
    } catch (e) {
      return e instanceof InputError ? e : new InputError(String(e));
    }
  }, [form]);
  const plan = form.installments;
  const planProblem = plan ? planError(plan) : undefined;

  const split = (n: number) => {
    setInstallmentCount(n);
    set("installments", n > 1 ? evenShares(n).map((percent, i) => ({ label: `Installment ${i + 1}`, percent, dueOn: "fixed_date" as const })) : undefined);
  };

  const saveEdit = async (edited: Booking, before: BookingForm, allowConflict: boolean) => {
    try {
      const changes = editRequest(before, form, locked !== undefined);
      await updateBooking(edited.id, { ...changes, ...(allowConflict || conflict.override ? { allowConflict: true } : {}) });
      invalidateBooking(edited.id);
      toast("Booking updated", "success");
      onOpenChange(false);
      onCreated(edited.id);
    } catch (e) {
      if (e instanceof ApiError && e.status === 409 && e.code !== "pricing_locked") setClash(e.message);
      else setError(serviceMessage(e) ?? (e instanceof InputError ? e.message : "Could not update booking"));
    }
  };

  const submit = async (allowConflict: boolean) => {
    setError(undefined);
    if (booking && initial) return saveEdit(booking, initial, allowConflict);
    let body;
    try {
      body = createRequest({ ...form, allowConflict: allowConflict || conflict.override });
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
      return;
    }
    try {
      const booking = await createBooking(body);
      localRemove(key);
      if (form.deposit.kind === "percent") localSet(localKeys.bookingLastDepositPercent, String(Math.round(form.deposit.value)));
      invalidateBooking(booking.id);
      const client = clients.data?.find((c) => c._id === form.clientId)?.name ?? body.client?.name;
      toast(createdMessage(body.amounts?.clientTotal ?? 0, client, true), "success");
      setForm(emptyForm(clientId));
      onOpenChange(false);
      onCreated(booking.id);
    } catch (e) {
      if (e instanceof ApiError && e.status === 409) setClash(e.message);
      else setError(serviceMessage(e) ?? "Failed to create booking");
    }
  };

  const onCreate = () => {
    const titleOnly = !booking && !form.clientId && !form.newClient?.name.trim() && form.packages.length === 0 && !form.eventDate;
    if (titleOnly) setAskTitleOnly(true);
    else void submit(false);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={booking ? "Edit booking" : "New booking"} variant="panel">
      <form
        className="booking-form"
        onSubmit={(e) => {
          e.preventDefault();
          onCreate();
        }}
      >
        {!booking && (
          <label>
            Client
            <select value={form.newClient ? NEW_CLIENT : (form.clientId ?? "")} onChange={(e) => chooseClient(e.target.value)}>
              <option value="">No client</option>
              <option value={NEW_CLIENT}>New client…</option>
              {(clients.data ?? []).map((c) => (
                <option key={c._id} value={c._id}>
                  {c.name ?? c.email ?? c._id}
                </option>
              ))}
            </select>
          </label>
        )}
        {!booking && form.newClient && (
          <>
            <TextField label="Client name" value={form.newClient.name} onChange={(v) => setNewClient({ name: v })} />
            <TextField label="Client email" type="email" value={form.newClient.email} onChange={(v) => setNewClient({ email: v })} />
          </>
        )}
        <TextField label="Title" value={form.title} onChange={(v) => set("title", v)} />
        <TextField label="Date" type="date" value={form.eventDate} onChange={(v) => set("eventDate", v)} />
        <TextField label="End date" type="date" value={form.eventEndDate} onChange={(v) => set("eventEndDate", v)} />
        <label>
          <input type="checkbox" checked={form.isAllDay} onChange={(e) => set("isAllDay", e.target.checked)} /> All day
        </label>
        {!form.isAllDay && (
          <>
            <TextField label="Start time" type="time" value={form.eventTime} onChange={(v) => set("eventTime", v)} />
            <TextField label="End time" type="time" value={form.eventEndTime} onChange={(v) => set("eventEndTime", v)} />
          </>
        )}
        <TextField label="Calendar" value={form.calendarId} onChange={(v) => set("calendarId", v)} />
        <TextField label="Location" value={form.eventLocation} onChange={(v) => set("eventLocation", v)} />
        {conflict.warning && (
          <div className="warning" role="alert" data-testid="conflict">
            <p>{conflict.warning}</p>
            {conflict.override ? (
              <p>
                You chose to book anyway.{" "}
                <button type="button" className="link" onClick={() => conflict.setOverride(false)}>
                  Cancel override
                </button>
              </p>
            ) : (
              <button type="button" className="btn ghost small" onClick={() => conflict.setOverride(true)}>
                Book anyway
              </button>
            )}
          </div>
        )}
        {locked && (
          <p className="notice" data-testid="pricing-locked">
            {locked}
          </p>
        )}
        <fieldset className="pricing" disabled={locked !== undefined}>
          <ItemPicker
            label="Packages"
            offered={(services.data ?? []).map((s) => ({ _id: s._id, name: s.name, price: s.basePrice }))}
            chosen={form.packages}
            onChange={(v) => set("packages", v)}
          />
          <ItemPicker label="Add-ons" offered={extras.data ?? []} chosen={form.addOns} onChange={(v) => set("addOns", v)} />
          <AmountInput symbol={symbol} label="Location fee" value={form.locationFee} onChange={(v) => set("locationFee", v)} />
          <TextField
            label="Discount (%)"
            inputMode="decimal"
            value={form.discount.kind === "percent" && form.discount.value ? String(form.discount.value) : ""}
            onChange={(v) => set("discount", { kind: "percent", value: Number(v) || 0 })}
          />
          <TextField
            label="VAT rate (%)"
            inputMode="decimal"
            value={form.vatRate === undefined ? "" : String(form.vatRate)}
            onChange={(v) => set("vatRate", v.trim() === "" ? undefined : Number(v))}
          />
          <TextField label="Tax label" value={form.taxLabel} onChange={(v) => set("taxLabel", v)} />
          <TextField
            label="Deposit (%)"
            inputMode="numeric"
            value={form.deposit.kind === "percent" ? String(form.deposit.value) : ""}
            onChange={(v) => set("deposit", { kind: "percent", value: Number(v) || 0 })}
          />
        </fieldset>
        <TextField
          label="Installments"
          type="number"
          min={1}
          max={12}
          value={String(installmentCount)}
          onChange={(v) => split(Math.min(12, Math.max(1, Math.trunc(Number(v)) || 1)))}
        />
        {plan && <p className="muted small">Each row keeps its share of the total, so amounts adjust if the total changes.</p>}
        {planProblem && (
          <p className="field-error" role="alert">
            {planProblem}
          </p>
        )}
        <TextField label="Note to client" value={form.customNote} onChange={(v) => set("customNote", v)} />
        {priced instanceof Error ? (
          <p className="field-error" role="alert">
            {priced.message}
          </p>
        ) : (
          <dl className="quote" data-testid="quote">
            <dt>Subtotal</dt>
            <dd>{format(priced.subtotal)}</dd>
            {priced.discount > 0 && (
              <>
                <dt>Discount</dt>
                <dd>-{format(priced.discount)}</dd>
              </>
            )}
            {priced.vat > 0 && (
              <>
                <dt>{form.taxLabel.trim() || "VAT"}</dt>
                <dd>{format(priced.vat)}</dd>
              </>
            )}
            <dt>Total</dt>
            <dd>{format(priced.total)}</dd>
            {priced.deposit > 0 && priced.deposit < priced.total && (
              <>
                <dt>Deposit</dt>
                <dd>{format(priced.deposit)}</dd>
              </>
            )}
          </dl>
        )}
        {error && (
          <div className="error-box" role="alert">
            {error}
          </div>
        )}
        <div className="dialog-actions">
          <button type="submit" className="btn primary" disabled={priced instanceof Error || planProblem !== undefined}>
            {booking ? "Save changes" : "Create booking"}
          </button>
        </div>
      </form>
      <Confirm
        open={clash !== undefined}
        onOpenChange={(o) => !o && setClash(undefined)}
        title="That time is already booked"
        message={clash ?? ""}
        confirmLabel={booking ? "Save anyway" : "Create anyway"}
        onConfirm={() => submit(true)}
      />
      <Confirm
        open={askTitleOnly}
        onOpenChange={setAskTitleOnly}
        title="Create this booking with just a title?"
        message="You can add the client, date and pricing later."
        confirmLabel="Create booking"
        onConfirm={() => submit(false)}
      />
    </Dialog>
  );
}
