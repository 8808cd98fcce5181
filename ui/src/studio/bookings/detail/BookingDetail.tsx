// One booking: its summary, approval or cancellation notice, invoice, payments and share menu.
import { useState } from "react";
import { Confirm } from "../../../components/Dialog";
import { Menu } from "../../../components/Menu";
import { BookingPhotobooks } from "../../../albums/screens/BookingPhotobooks";
import { Tabs } from "../../../components/Tabs";
import { ErrorState, LoadingState } from "../../../components/states";
import { cacheKeys, invalidateBooking } from "../../../service/cache";
import { approveBooking, declineBooking, getBooking, type Booking } from "../../../service/endpoints/bookings";
import { useMutation } from "../../../service/data/useMutation";
import { useServiceData } from "../../../service/data/useServiceData";
import type { BookingTab } from "../../../shell/navigation/routes";
import { useMoney } from "../../../shell/useMoney";
import { useToast } from "../../../lib/toast";
import { localToday } from "../../../lib/calendarDates";
import { clientNameOf, displayTitle } from "../../../service/bookingNames";
import { eventDateText } from "../board/BookingCard";
import { statusLabel } from "../board/groups";
import { bookingMoney, type BookingMoney } from "../logic/bookingMoney";
import { paymentActions, type PaymentAction } from "../logic/paymentProgress";
import { useInvoiceSharing } from "../share/useInvoiceSharing";
import { CreateBookingDialog } from "../form/CreateBookingDialog";
import { ExtraInvoices } from "./ExtraInvoices";
import { PaymentSchedule } from "./PaymentSchedule";
import { RecordPaymentDialog } from "./RecordPaymentDialog";

const CANCELLED_TEXT =
  "This booking was cancelled. Payment history is kept for your records. Restore the booking to give the client invoice and gallery access again.";
const APPROVAL_TEXT =
  "This client booked themselves in through your scheduling page. Approve to let them pay and secure the slot, or decline if you can't take it on.";

export function BookingDetail({
  bookingId,
  tab,
  onTab,
  today = localToday(),
}: {
  bookingId: string;
  tab: BookingTab;
  onTab: (tab: BookingTab) => void;
  /** YYYY-MM-DD; installments due before it are overdue. */
  today?: string;
}) {
  const { data, loading, reload } = useServiceData(cacheKeys.bookingDetail(bookingId), () => getBooking(bookingId));
  if (loading) return <LoadingState />;
  if (!data) return <ErrorState error="Could not load bookings" onRetry={reload} />;
  const money = bookingMoney(data, today);
  if (money instanceof Error) return <ErrorState error={money} />;
  return <BookingView booking={data} money={money} tab={tab} onTab={onTab} />;
}

function BookingView({ booking, money, tab, onTab }: { booking: Booking; money: BookingMoney; tab: BookingTab; onTab: (tab: BookingTab) => void }) {
  const { format } = useMoney();
  const share = useInvoiceSharing(booking, money);
  const [recording, setRecording] = useState<PaymentAction>();
  const [declining, setDeclining] = useState(false);
  const [editing, setEditing] = useState(false);
  const mutate = useMutation();
  const toast = useToast();
  const b = money.breakdown;
  const actions = booking.status === "cancelled" ? [] : paymentActions(b.balance, money.walk, money.hasPlan);

  const decide = async (approve: boolean) => {
    const result = await mutate<Booking, Booking>({
      key: cacheKeys.bookingDetail(booking.id),
      send: () => (approve ? approveBooking(booking.id) : declineBooking(booking.id)),
      invalidate: () => invalidateBooking(booking.id),
      failure: "Could not update booking",
    });
    if (result.ok) toast(approve ? "Booking approved — the client has been notified" : "Booking declined — the client has been notified", "success");
  };

  const overview = (
    <div>
      <p>{clientNameOf(booking) ?? "No client"}</p>
      <p className="muted">{eventDateText(booking) ?? "No date yet"}</p>
      {booking.eventLocation && <p className="muted">{booking.eventLocation}</p>}
    </div>
  );
  const invoice = (
    <div>
      {b.hasBreakdown ? (
        <table className="invoice-lines">
          <tbody>
            {b.lines.map((l, i) => (
              <tr key={`${l.name}-${i}`}>
                <td>
                  {l.name}
                  {l.kind === "addOn" && <span className="badge"> Add-on</span>}
                </td>
                <td>{l.quantity !== undefined && l.unitPrice !== undefined ? `${l.quantity} × ${format(l.unitPrice)}` : ""}</td>
                <td>{format(l.price)}</td>
              </tr>
            ))}
            {b.discount > 0 && (
              <tr>
                <td>Discount{b.discountPercent ? ` (${b.discountPercent}%)` : ""}</td>
                <td />
                <td>-{format(b.discount)}</td>
              </tr>
            )}
            {b.vat > 0 && (
              <tr>
                <td>
                  {b.taxLabel ?? "Tax"}
                  {b.vatRate ? ` (${b.vatRate}%)` : ""}
                </td>
                <td />
                <td>{format(b.vat)}</td>
              </tr>
            )}
            <tr>
              <th>Total</th>
              <td />
              <th>{format(b.total)}</th>
            </tr>
          </tbody>
        </table>
      ) : (
        <p className="muted">No invoice total</p>
      )}
      <ExtraInvoices booking={booking} />
    </div>
  );
  const payments = (
    <div>
      <PaymentSchedule money={money} />
      <div className="row">
        {actions.map((a) => (
          <button key={a.label} type="button" className="btn" onClick={() => setRecording(a)}>
            {a.label}
          </button>
        ))}
      </div>
    </div>
  );

  return (
    <article className="booking-detail" data-testid="booking-detail">
      <header className="row">
        <h2>{displayTitle(booking)}</h2>
        <span className="badge">{statusLabel(booking.status, b.depositOutstanding)}</span>
        {booking.status !== "cancelled" && !booking.isShared && (
          <button type="button" className="btn ghost" onClick={() => setEditing(true)}>
            Edit
          </button>
        )}
        {booking.status !== "cancelled" && (
          <Menu
            label="Share"
            items={share}
            trigger={
              <button type="button" className="btn" data-testid="share-menu">
                Share
              </button>
            }
          />
        )}
      </header>
      {booking.status === "cancelled" && <p className="notice">{CANCELLED_TEXT}</p>}
      {booking.status === "pending_studio_approval" && (
        <div className="notice">
          <p>{APPROVAL_TEXT}</p>
          <button type="button" className="btn primary" onClick={() => void decide(true)}>
            Approve
          </button>
          <button type="button" className="btn ghost" onClick={() => setDeclining(true)}>
            Decline
          </button>
        </div>
      )}
      <Tabs
        label="Booking"
        value={tab === "invoices" || tab === "payments" || tab === "albums" ? tab : "overview"}
        onChange={onTab}
        tabs={[
          { id: "overview", label: "Overview", content: overview },
          { id: "invoices", label: "Invoice", content: invoice },
          { id: "payments", label: "Payments", content: payments },
          { id: "albums", label: "Photobooks", content: <BookingPhotobooks bookingId={booking.id} /> },
        ]}
      />
      {editing && <CreateBookingDialog open onOpenChange={setEditing} booking={booking} onCreated={() => {}} />}
      {recording && <RecordPaymentDialog booking={booking} action={recording} onClose={() => setRecording(undefined)} />}
      <Confirm
        open={declining}
        onOpenChange={setDeclining}
        title="Decline this booking?"
        danger
        message="The client will be notified that you can't take this on. This can't be undone."
        confirmLabel="Decline"
        cancelLabel="Keep pending"
        onConfirm={() => decide(false)}
      />
    </article>
  );
}
