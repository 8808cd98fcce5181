// The payment lock of a collection: locked until the client pays, or unlocked anyway.
import { useState } from "react";
import { Confirm } from "../../components/Dialog";
import type { Collection } from "../../service/endpoints/galleries";

export function lockText(c: Collection, owes: string): string {
  return c.deliverables_payment_override
    ? `Client owes ${owes} — you unlocked this gallery anyway. Click to lock it until paid.`
    : `Client owes ${owes} — this gallery is locked until paid. Click to unlock it anyway.`;
}

export function PaymentLock({
  collection,
  format,
  onChange,
}: {
  collection: Collection | undefined;
  format: (amount: number) => string;
  onChange: (override: boolean) => Promise<boolean>;
}) {
  const [asking, setAsking] = useState(false);
  if (!collection || !(collection.client_gallery_payment_lock_eligible || collection.deliverables_payment_override)) return null;
  const unlocked = collection.deliverables_payment_override === true;
  return (
    <>
      <button type="button" className={`payment-lock${unlocked ? " unlocked" : ""}`} onClick={() => (unlocked ? void onChange(false) : setAsking(true))}>
        {lockText(collection, format(collection.outstanding_balance ?? 0))}
      </button>
      <Confirm
        open={asking}
        onOpenChange={setAsking}
        title="Unlock this collection?"
        message="The client can view and download it while the balance is unpaid."
        confirmLabel="Unlock"
        onConfirm={async () => void (await onChange(true))}
      />
    </>
  );
}
