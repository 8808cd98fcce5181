// Invoices for extra deliverables of a booking: add one (label, price; 0 is free), mark it paid,
// share it or its receipt, download its files, delete it.
import { useState } from "react";
import { AmountInput } from "../../../components/AmountInput";
import { Confirm, Dialog } from "../../../components/Dialog";
import { TextField } from "../../../components/Form";
import { cacheKeys, invalidateBooking } from "../../../service/cache";
import { createExtraInvoice, deleteExtraInvoice, recordExtraPayment, type Booking, type ExtraDeliverableInvoice } from "../../../service/endpoints/bookings";
import { useExtraDeliverableDownload } from "../../../galleries/downloads/extraDownloads";
import { useMutation } from "../../../service/data/useMutation";
import { useMoney } from "../../../shell/useMoney";
import { useToast } from "../../../lib/toast";
import { Menu } from "../../../components/Menu";
import { extraLabelOf, useExtraInvoiceSharing } from "../share/useExtraInvoiceSharing";
import { METHODS } from "./RecordPaymentDialog";

function ShareMenu({ booking, invoice }: { booking: Booking; invoice: ExtraDeliverableInvoice }) {
  const items = useExtraInvoiceSharing(booking, invoice);
  return (
    <Menu
      label={`Share ${extraLabelOf(invoice)}`}
      items={items}
      trigger={
        <button type="button" className="btn ghost small" aria-label={`Share ${extraLabelOf(invoice)}`}>
          Share
        </button>
      }
    />
  );
}

export function ExtraInvoices({ booking }: { booking: Booking }) {
  const { format } = useMoney();
  const mutate = useMutation();
  const toast = useToast();
  const download = useExtraDeliverableDownload(booking.id);
  const [adding, setAdding] = useState(false);
  const [paying, setPaying] = useState<ExtraDeliverableInvoice>();
  const [deleting, setDeleting] = useState<ExtraDeliverableInvoice>();
  const invoices = booking.extraDeliverableInvoices ?? [];
  const change = async (send: () => Promise<unknown>, done: string, failure: string) => {
    const result = await mutate({ key: cacheKeys.bookingDetail(booking.id), send, invalidate: () => invalidateBooking(booking.id), failure });
    if (result.ok) toast(done, "success");
  };

  return (
    <section className="extra-invoices" aria-label="Extra deliverables">
      <div className="row">
        <h3>Extra deliverables</h3>
        <button type="button" className="btn ghost small" onClick={() => setAdding(true)}>
          Add invoice
        </button>
      </div>
      <ul>
        {invoices.map((i) => (
          <li key={i.id} className="row" data-testid="extra-invoice">
            <span>{extraLabelOf(i)}</span>
            <span>{i.price === 0 ? "Free" : format(i.price)}</span>
            <span className="badge">{i.paid ? "Paid" : "Unpaid"}</span>
            {!i.paid && (
              <button type="button" className="btn ghost small" onClick={() => setPaying(i)}>
                Mark paid
              </button>
            )}
            <ShareMenu booking={booking} invoice={i} />
            <button type="button" className="btn ghost small" onClick={() => void download(i.id)}>
              Download files
            </button>
            <button type="button" className="btn ghost small danger" onClick={() => setDeleting(i)}>
              Delete
            </button>
          </li>
        ))}
      </ul>
      {adding && (
        <AddInvoiceDialog
          onClose={() => setAdding(false)}
          onSave={(label, price) => change(() => createExtraInvoice(booking.id, { label, price }), "Invoice created", "Could not create invoice")}
        />
      )}
      {paying && (
        <MarkPaidDialog
          invoice={paying}
          onClose={() => setPaying(undefined)}
          onSave={(method, note) =>
            change(() => recordExtraPayment(booking.id, paying.id, { method, ...(note ? { note } : {}) }), "Invoice marked paid", "Could not mark invoice paid")
          }
        />
      )}
      <Confirm
        open={deleting !== undefined}
        onOpenChange={(o) => !o && setDeleting(undefined)}
        danger
        title="Delete this invoice?"
        message={deleting ? `Delete the invoice "${extraLabelOf(deleting)}"? This can't be undone.` : ""}
        confirmLabel="Delete"
        onConfirm={async () => {
          if (deleting) await change(() => deleteExtraInvoice(booking.id, deleting.id), "Invoice deleted", "Could not delete invoice");
        }}
      />
    </section>
  );
}

function AddInvoiceDialog({ onClose, onSave }: { onClose: () => void; onSave: (label: string, price: number) => Promise<void> }) {
  const { symbol } = useMoney();
  const [label, setLabel] = useState("");
  const [price, setPrice] = useState<number>();
  const [error, setError] = useState<string>();
  const save = () => {
    if (price === undefined || !Number.isFinite(price) || price < 0) return setError("Enter a price of 0 or more");
    onClose();
    void onSave(label.trim() || "Extra deliverables", price);
  };
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Invoice extra deliverables">
      <form
        onSubmit={(e) => {
          e.preventDefault();
          save();
        }}
      >
        <TextField label="Label (optional)" value={label} onChange={setLabel} />
        <AmountInput symbol={symbol} label="Price (0 = free)" value={price} onChange={setPrice} error={error} />
        <div className="dialog-actions">
          <button type="button" className="btn ghost" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="btn primary">
            Save
          </button>
        </div>
      </form>
    </Dialog>
  );
}

function MarkPaidDialog({
  invoice,
  onClose,
  onSave,
}: {
  invoice: ExtraDeliverableInvoice;
  onClose: () => void;
  onSave: (method: string, note: string) => Promise<void>;
}) {
  const [method, setMethod] = useState("bank_transfer");
  const [note, setNote] = useState("");
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={`Mark "${extraLabelOf(invoice)}" paid`}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          onClose();
          void onSave(method, note.trim());
        }}
      >
        <label>
          Method
          <select value={method} onChange={(e) => setMethod(e.target.value)}>
            {METHODS.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
        </label>
        <TextField label="Note (optional)" placeholder="e.g. Paid via GTBank" value={note} onChange={setNote} />
        <div className="dialog-actions">
          <button type="button" className="btn ghost" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="btn primary">
            Mark paid
          </button>
        </div>
      </form>
    </Dialog>
  );
}
