// The open extra-deliverable invoices of a booking to upload into, and a small form for a new one.
import { useEffect, useState } from "react";
import { TextField } from "../../components/Form";
import { withId } from "../../service/endpoints/answers";
import { createExtraInvoice, getBooking, type ExtraDeliverableInvoice } from "../../service/endpoints/bookings";

export function ExtraInvoicePicker({
  bookingId,
  value,
  onChange,
  format,
}: {
  bookingId: string;
  value: string | null;
  onChange: (id: string | null) => void;
  format: (amount: number) => string;
}) {
  const [invoices, setInvoices] = useState<ExtraDeliverableInvoice[] | null>(null);
  const [creating, setCreating] = useState(false);
  useEffect(() => {
    let live = true;
    void getBooking(bookingId)
      // The booking carries its invoices as the service spelled them.
      .then((b) => (b.extraDeliverableInvoices ?? []).map((i) => withId<ExtraDeliverableInvoice>(i)))
      .catch(() => [])
      .then((list) => {
        if (!live) return;
        const open = list.filter((i) => !i.paid);
        setInvoices(open);
        const newest = open[open.length - 1];
        if (newest) onChange(newest.id);
      });
    return () => {
      live = false;
    };
    // The newest open invoice is chosen once, when the list arrives.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [bookingId]);

  if (invoices === null)
    return (
      <p className="muted small" role="status">
        Loading invoices…
      </p>
    );
  return (
    <fieldset className="upload-invoices">
      <legend>Which invoice do these belong to?</legend>
      {invoices.length === 0 && <p className="muted small">No open invoice to upload into yet.</p>}
      {invoices.map((i) => (
        <label key={i.id} className="radio-row">
          <input type="radio" name="extra-invoice" checked={value === i.id} onChange={() => onChange(i.id)} />
          <span>{i.label?.trim() || "Extra deliverables"}</span>
          <span className="muted small">{i.price > 0 ? format(i.price) : "Free"}</span>
        </label>
      ))}
      {creating ? (
        <NewInvoiceForm
          bookingId={bookingId}
          onCancel={() => setCreating(false)}
          onCreated={(i) => {
            setInvoices((list) => [...(list ?? []), i]);
            onChange(i.id);
            setCreating(false);
          }}
        />
      ) : (
        <button type="button" className="btn ghost small" onClick={() => setCreating(true)}>
          New invoice
        </button>
      )}
    </fieldset>
  );
}

/** A price is a number of at least 0; empty reads as free. */
export function readPrice(text: string): number | null {
  const t = text.trim();
  if (t === "") return 0;
  const n = Number(t);
  return Number.isFinite(n) && n >= 0 ? n : null;
}

function NewInvoiceForm({ bookingId, onCreated, onCancel }: { bookingId: string; onCreated: (i: ExtraDeliverableInvoice) => void; onCancel: () => void }) {
  const [label, setLabel] = useState("");
  const [price, setPrice] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const create = async () => {
    const amount = readPrice(price);
    if (amount === null) return setError("Enter a valid price");
    setSaving(true);
    setError(null);
    try {
      onCreated(await createExtraInvoice(bookingId, { label: label.trim(), price: amount }));
    } catch {
      setError("Could not create invoice");
    } finally {
      setSaving(false);
    }
  };
  return (
    <div className="upload-new-invoice">
      <TextField label="Label (optional)" value={label} onChange={setLabel} />
      <TextField label="Price (0 = free)" value={price} onChange={setPrice} inputMode="decimal" error={error} />
      <div className="dialog-actions">
        <button type="button" className="btn ghost small" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="btn primary small" disabled={saving} onClick={() => void create()}>
          {saving ? "Saving…" : "Create invoice"}
        </button>
      </div>
    </div>
  );
}
