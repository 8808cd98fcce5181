// Card payments through a connected Stripe account (regions outside the home ones).
import { useState } from "react";
import { Confirm } from "../../../components/Dialog";
import { Field } from "../../../components/Form";
import { opener } from "../../../host";
import { cacheKeys, dataCache } from "../../../service/cache";
import { connectStripe, disconnectStripe, manageStripe, updatePaymentSettings, type PaymentSettings } from "../../../service/endpoints/money";
import { useMutation } from "../../../service/data/useMutation";
import { useToast } from "../../../lib/toast";
import { stripeLive } from "../logic/paymentForm";

export function StripeCard({ settings, country, onCountry }: { settings: PaymentSettings; country: string; onCountry: (code: string) => void }) {
  const mutate = useMutation();
  const toast = useToast();
  const [disconnecting, setDisconnecting] = useState(false);
  if (settings.supportsStripeConnect === false) {
    return <p className="notice">Stripe isn't available in your country yet — use manual payment below instead.</p>;
  }
  const refresh = () => dataCache.invalidate(cacheKeys.paymentSettings);
  const chooseCountry = async (code: string) => {
    const before = country;
    onCountry(code);
    const result = await mutate({
      send: () => updatePaymentSettings({ stripeConnectCountry: code || null }),
      invalidate: refresh,
      failure: "Couldn't update country.",
    });
    if (!result.ok) onCountry(before);
  };
  const open = async (connect: boolean) => {
    if (!connect) toast("Opening Stripe…", "info");
    const result = await mutate({ send: () => (connect ? connectStripe() : manageStripe()), failure: "Couldn't open Stripe." });
    if (!result.ok) return;
    await opener.openUrl(result.value.url);
    refresh();
  };
  const disconnect = async () => {
    const result = await mutate({ send: () => disconnectStripe(), failure: "Couldn't disconnect Stripe." });
    if (!result.ok) return;
    dataCache.set(cacheKeys.paymentSettings, result.value);
    toast("Stripe disconnected", "success");
  };
  const live = stripeLive(settings);
  const connected = settings.stripeConnect?.connected === true;
  return (
    <section className="card money-card" data-testid="stripe">
      <h4>Card payments with Stripe</h4>
      <p className="muted small">Simulated here: setup finishes on a local page, and no real money moves.</p>
      <Field label="Stripe country" hint="Stripe needs this to set up your account correctly">
        {(c) => (
          <select {...c} value={country} onChange={(e) => void chooseCountry(e.target.value)}>
            <option value="">Choose a country…</option>
            {settings.stripeConnectCountryOptions.map((o) => (
              <option key={o.code} value={o.code}>
                {o.name}
              </option>
            ))}
          </select>
        )}
      </Field>
      {live ? (
        <p className="tone-positive">Stripe connected — money goes to your Stripe bank</p>
      ) : connected ? (
        <p className="muted">Stripe setup isn't finished yet.</p>
      ) : null}
      <div className="row">
        {live ? (
          <button type="button" className="btn" onClick={() => void open(false)}>
            Manage in Stripe
          </button>
        ) : (
          <button type="button" className="btn primary" disabled={!country} onClick={() => void open(true)}>
            Connect Stripe
          </button>
        )}
        {connected && (
          <button type="button" className="btn ghost" onClick={() => setDisconnecting(true)}>
            Disconnect
          </button>
        )}
        <button type="button" className="btn ghost small" onClick={refresh}>
          Check status
        </button>
      </div>
      <Confirm
        open={disconnecting}
        onOpenChange={setDisconnecting}
        title="Disconnect Stripe?"
        message="Card payments will stop on your booking link."
        confirmLabel="Disconnect"
        danger
        onConfirm={() => disconnect()}
      />
    </section>
  );
}
