// "Confirm it's you": the one-time code that a payout change needs.
import { useState } from "react";
import { Dialog } from "../../../components/Dialog";
import { TextField } from "../../../components/Form";
import { requestPayoutOtp } from "../../../service/endpoints/money";
import { serviceMessage } from "../../../service/errors";
import { useToast } from "../../../lib/toast";
import { otpDigits } from "../logic/paymentForm";

export function PayoutCodeDialog({
  emailHint,
  onCode,
  onClose,
}: {
  emailHint?: string;
  /** Sends the kept change again with the code; throws when the service refuses it. */
  onCode: (code: string) => Promise<void>;
  onClose: () => void;
}) {
  const [typed, setTyped] = useState("");
  const [error, setError] = useState<string>();
  const [busy, setBusy] = useState(false);
  const toast = useToast();
  const confirm = async () => {
    const code = otpDigits(typed);
    if (!code) return setError("Enter the 6-digit code we emailed you.");
    setBusy(true);
    try {
      await onCode(code);
    } catch (e) {
      setError(serviceMessage(e) ?? "That code didn't work.");
    } finally {
      setBusy(false);
    }
  };
  const resend = async () => {
    try {
      await requestPayoutOtp();
      toast("We sent a new code", "success");
    } catch {
      toast("Couldn't send another code.", "error");
    }
  };
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Confirm it's you"
      description={`We emailed a 6-digit code to ${emailHint ?? "your email"}. It expires in 10 minutes.`}
    >
      <form
        className="form"
        onSubmit={(e) => {
          e.preventDefault();
          void confirm();
        }}
      >
        <TextField
          label="Code"
          inputMode="numeric"
          autoComplete="one-time-code"
          value={typed}
          error={error}
          autoFocus
          onChange={(v) => {
            setTyped(v);
            setError(undefined);
          }}
        />
        <div className="dialog-actions">
          <button type="button" className="btn ghost" onClick={() => void resend()}>
            Resend code
          </button>
          <button type="submit" className="btn primary" disabled={busy}>
            Confirm
          </button>
        </div>
      </form>
    </Dialog>
  );
}
