// Marking money paid that the client sent outside the service.
import { useState } from "react";
import { AmountInput } from "../../../components/AmountInput";
import { Dialog } from "../../../components/Dialog";
import { TextField } from "../../../components/Form";
import { cacheKeys, invalidateBooking, invalidateMoney } from "../../../service/cache";
import { recordPayment, type Booking } from "../../../service/endpoints/bookings";
import { useMutation } from "../../../service/data/useMutation";
import { useToast } from "../../../lib/toast";
import { useMoney } from "../../../shell/useMoney";
import { checkPaymentAmount, type PaymentAction } from "../logic/paymentProgress";

/** The ways a studio records money it received outside the service. */
export const METHODS = [
  ["bank_transfer", "Internet Banking"],
  ["cash", "Cash"],
  ["other", "Other"],
] as const;

export function RecordPaymentDialog({ booking, action, onClose }: { booking: Booking; action: PaymentAction; onClose: () => void }) {
  const [amount, setAmount] = useState<number | undefined>(action.amount);
  const [method, setMethod] = useState<string>("bank_transfer");
  const [note, setNote] = useState("");
  const [error, setError] = useState<string>();
  const mutate = useMutation();
  const toast = useToast();
  const { symbol } = useMoney();

  const save = async () => {
    let value: number;
    try {
      value = checkPaymentAmount(amount);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
      return;
    }
    onClose();
    const result = await mutate<Booking, Booking>({
      key: cacheKeys.bookingDetail(booking.id),
      // Shown paid at once; a refusal puts the earlier booking back.
      optimistic: (b) => ({ ...(b ?? booking), amountPaid: (Number(b?.amountPaid ?? booking.amountPaid) || 0) + value }),
      send: () => recordPayment(booking.id, { type: action.type, amount: value, method, ...(note.trim() ? { note: note.trim() } : {}) }),
      invalidate: () => {
        invalidateBooking(booking.id);
        invalidateMoney();
      },
      failure: "Could not mark payment",
    });
    if (result.ok) toast(action.successText, "success");
  };

  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={action.label} description={action.dialogText}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <AmountInput symbol={symbol} label="Amount" value={amount} onChange={setAmount} error={error} />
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
