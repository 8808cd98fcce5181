// Payments & payouts: where the studio works and its currency, how clients pay (automatic
// collection or the studio's own account), payout details, and the Stripe connection.
import { useState } from "react";
import { Field, TextField } from "../../../components/Form";
import { ErrorState, LoadingState } from "../../../components/states";
import { cacheKeys, dataCache } from "../../../service/cache";
import { getPaymentSettings, updatePaymentSettings, type PaymentSettings, type PaymentSettingsChange } from "../../../service/endpoints/money";
import { ApiError } from "../../../service/errors";
import { useMutation } from "../../../service/data/useMutation";
import { useServiceData } from "../../../service/data/useServiceData";
import { useCurrency } from "../../../shell/CurrencyProvider";
import { useToast } from "../../../lib/toast";
import {
  HOME_CURRENCY,
  initialPaymentForm,
  manualComplete,
  paymentChanges,
  payoutComplete,
  REGIONS,
  ROW_CURRENCIES,
  type Method,
  type PaymentForm,
  type Region,
} from "../logic/paymentForm";
import { PayoutCodeDialog } from "./PayoutCodeDialog";
import { StripeCard } from "./StripeCard";

function Segmented<V extends string>({ label, value, options, onChange }: { label: string; value: V; options: [V, string][]; onChange: (v: V) => void }) {
  return (
    <div className="segmented" role="group" aria-label={label}>
      {options.map(([id, text]) => (
        <button key={id} type="button" aria-pressed={value === id} onClick={() => onChange(id)}>
          {text}
        </button>
      ))}
    </div>
  );
}

export function PaymentSettingsPane() {
  const { data, loading, reload } = useServiceData(cacheKeys.paymentSettings, () => getPaymentSettings());
  if (loading) return <LoadingState />;
  if (!data) return <ErrorState error="Could not load payment settings" onRetry={reload} />;
  return <PaymentSettingsForm settings={data} />;
}

function PaymentSettingsForm({ settings }: { settings: PaymentSettings }) {
  const [form, setForm] = useState<PaymentForm>(() => initialPaymentForm(settings));
  const [otp, setOtp] = useState<{ body: PaymentSettingsChange; emailHint?: string }>();
  const [otherCurrency, setOtherCurrency] = useState(() => form.region === "ROW" && !ROW_CURRENCIES.includes(form.currency));
  const mutate = useMutation();
  const toast = useToast();
  const currency = useCurrency();
  const set = (change: Partial<PaymentForm>) => setForm((f) => ({ ...f, ...change }));
  const row = form.region === "ROW";

  /** Sends a change now; the answer becomes the shown settings and the studio's currency follows it. */
  const saveNow = async (change: PaymentSettingsChange, failure: string) => {
    const result = await mutate<PaymentSettings, PaymentSettings>({ send: () => updatePaymentSettings(change), failure });
    if (!result.ok) return undefined;
    dataCache.set(cacheKeys.paymentSettings, result.value);
    if (result.value.currencyCode) void currency.refresh();
    return result.value;
  };

  const chooseRegion = async (region: Region) => {
    const code = region === "ROW" ? "USD" : HOME_CURRENCY.NG!;
    const saved = await saveNow({ currencyCode: code }, "Couldn't update location.");
    if (saved) set({ region, currency: code, automatic: saved.usePelgoCollectPayments === true });
    setOtherCurrency(false);
  };
  const chooseCurrency = async (code: string) => {
    const upper = code.trim().toUpperCase();
    if (!upper || upper === form.currency) return;
    const saved = await saveNow({ currencyCode: upper }, "Couldn't update money type.");
    if (saved) set({ currency: upper, automatic: saved.usePelgoCollectPayments === true });
  };
  const chooseMode = async (automatic: boolean) => {
    if (automatic === form.automatic) return;
    if (automatic && !row && settings.automaticCollectAvailable === false) {
      toast("Not available for your money type yet.", "error");
      return;
    }
    const saved = await saveNow(
      { usePelgoCollectPayments: automatic },
      automatic ? "Add your payout details in Payouts first." : "Couldn't update payment mode.",
    );
    if (saved) set({ automatic });
  };

  const send = async (body: PaymentSettingsChange): Promise<"saved" | "code" | "failed"> => {
    try {
      const saved = await updatePaymentSettings(body);
      dataCache.set(cacheKeys.paymentSettings, saved);
      if (saved.currencyCode) void currency.refresh();
      set({ bankAccountNumber: "", payoutBankAccountNumber: "" });
      toast("Payment settings saved", "success");
      return "saved";
    } catch (e) {
      if (e instanceof ApiError && e.code === "PAYOUT_OTP_REQUIRED") {
        setOtp({ body, emailHint: e.emailHint });
        return "code";
      }
      throw e;
    }
  };
  const save = async () => {
    try {
      await send(paymentChanges(form, settings));
    } catch (e) {
      toast(e instanceof Error && e.message ? e.message : "Couldn't save payment settings", "error");
    }
  };

  const complete = form.automatic ? row || payoutComplete(form, settings) : manualComplete(form, settings);
  const keep = (masked?: string) => (masked ? `Leave blank to keep ${masked}` : undefined);
  const payoutBanks = settings.payoutBankOptions;
  return (
    <div className="card settings-form" data-testid="payment-settings">
      <h3>Where you work</h3>
      <Segmented label="Region" value={form.region} options={REGIONS} onChange={(r) => void chooseRegion(r)} />
      {row ? (
        <Field
          label="Currency"
          hint={
            otherCurrency
              ? "Used for display only — prices and invoices show this symbol. Since we can't charge cards in a currency we don't support, you'll collect payments manually."
              : undefined
          }
        >
          {(c) => (
            <span className="row">
              <select
                {...c}
                value={otherCurrency ? "other" : form.currency}
                onChange={(e) => {
                  if (e.target.value === "other") setOtherCurrency(true);
                  else {
                    setOtherCurrency(false);
                    void chooseCurrency(e.target.value);
                  }
                }}
              >
                {ROW_CURRENCIES.map((k) => (
                  <option key={k} value={k}>
                    {k}
                  </option>
                ))}
                <option value="other">Other currency…</option>
              </select>
              {otherCurrency && (
                <input
                  aria-label="Currency code"
                  maxLength={3}
                  placeholder="JPY"
                  defaultValue={ROW_CURRENCIES.includes(form.currency) ? "" : form.currency}
                  onBlur={(e) => void chooseCurrency(e.target.value)}
                  onKeyDown={(e) => {
                    if (e.key === "Enter") {
                      e.preventDefault();
                      void chooseCurrency(e.currentTarget.value);
                    }
                  }}
                />
              )}
            </span>
          )}
        </Field>
      ) : (
        <p className="muted">{form.currency} · Set automatically from your region</p>
      )}

      <h3>How clients pay</h3>
      <div className="choice-cards" role="radiogroup" aria-label="Collection">
        <button
          type="button"
          role="radio"
          aria-checked={form.automatic}
          className={`card choice-card ${form.automatic ? "on" : ""}`}
          onClick={() => void chooseMode(true)}
        >
          <strong>We collect & confirm</strong>
          <span className="muted small">We collect. You get paid.</span>
        </button>
        <button
          type="button"
          role="radio"
          aria-checked={!form.automatic}
          className={`card choice-card ${!form.automatic ? "on" : ""}`}
          onClick={() => void chooseMode(false)}
        >
          <strong>They pay you. You confirm.</strong>
          <span className="muted small">They pay this account directly, then you confirm the payment in Pelgo.</span>
        </button>
      </div>
      {settings.paystackSettlement?.collectDisclaimer && form.automatic && !row && (
        <p className="muted small">{settings.paystackSettlement.collectDisclaimer}</p>
      )}

      {row && <StripeCard settings={settings} country={form.stripeCountry} onCountry={(stripeCountry) => set({ stripeCountry })} />}

      {!form.automatic &&
        (row ? (
          <label className="field">
            Payment instructions
            <textarea
              rows={4}
              value={form.paymentInstructions}
              placeholder="How clients pay you: bank details, payment links…"
              onChange={(e) => set({ paymentInstructions: e.target.value })}
            />
          </label>
        ) : (
          <>
            <Segmented<Method>
              label="Clients pay by"
              value={form.manualMethod}
              options={[
                ["bank", "Bank transfer"],
                ["mobile_money", "Mobile money"],
              ]}
              onChange={(manualMethod) => set({ manualMethod })}
            />
            {form.manualMethod === "bank" ? (
              <>
                <TextField label="Bank" value={form.bankName} onChange={(bankName) => set({ bankName })} />
                <TextField label="Account name" value={form.bankAccountName} onChange={(bankAccountName) => set({ bankAccountName })} />
                <TextField
                  label="Account number"
                  inputMode="numeric"
                  value={form.bankAccountNumber}
                  hint={keep(settings.bankAccountNumberMasked)}
                  onChange={(bankAccountNumber) => set({ bankAccountNumber })}
                />
              </>
            ) : (
              <>
                <Segmented
                  label="Mobile money type"
                  value={form.mobileMoneyType}
                  options={[
                    ["phone", "Phone"],
                    ["till", "Till"],
                    ["paybill", "Paybill"],
                  ]}
                  onChange={(mobileMoneyType) => set({ mobileMoneyType })}
                />
                <TextField
                  label={form.mobileMoneyType === "phone" ? "Number" : form.mobileMoneyType === "till" ? "Till number" : "Paybill"}
                  value={form.mobileMoneyNumber}
                  onChange={(mobileMoneyNumber) => set({ mobileMoneyNumber })}
                />
                {form.mobileMoneyType === "paybill" && (
                  <TextField label="Account" value={form.mobileMoneyAccount} onChange={(mobileMoneyAccount) => set({ mobileMoneyAccount })} />
                )}
              </>
            )}
          </>
        ))}

      {form.automatic && !row && (
        <>
          <h3>Payouts</h3>
          {settings.paystackSettlement?.payoutDisclaimer && <p className="muted small">{settings.paystackSettlement.payoutDisclaimer}</p>}
          {settings.regionSupportsMobileMoneyPayout && (
            <Segmented<Method>
              label="Payout method"
              value={form.payoutMethod}
              options={[
                ["bank", "Bank"],
                ["mobile_money", "Mobile money"],
              ]}
              onChange={(payoutMethod) => set({ payoutMethod })}
            />
          )}
          {form.payoutMethod === "mobile_money" ? (
            <TextField
              label="Mobile money number"
              value={form.payoutMobileMoneyNumber}
              onChange={(payoutMobileMoneyNumber) => set({ payoutMobileMoneyNumber })}
            />
          ) : (
            <>
              {payoutBanks.length > 0 && (
                <Field label="Payout bank">
                  {(c) => (
                    <select
                      {...c}
                      value={form.payoutBankCode}
                      onChange={(e) => set({ payoutBankCode: e.target.value, payoutBankName: payoutBanks.find((b) => b.code === e.target.value)?.name ?? "" })}
                    >
                      <option value="">Other bank…</option>
                      {payoutBanks.map((b) => (
                        <option key={b.code} value={b.code}>
                          {b.name}
                        </option>
                      ))}
                    </select>
                  )}
                </Field>
              )}
              {!form.payoutBankCode && <TextField label="Bank name" value={form.payoutBankName} onChange={(payoutBankName) => set({ payoutBankName })} />}
              <TextField label="Account name" value={form.payoutBankAccountName} onChange={(payoutBankAccountName) => set({ payoutBankAccountName })} />
              <TextField
                label="Account number"
                inputMode="numeric"
                value={form.payoutBankAccountNumber}
                hint={keep(settings.payoutBankAccountNumberMasked)}
                onChange={(payoutBankAccountNumber) => set({ payoutBankAccountNumber })}
              />
            </>
          )}
        </>
      )}
      <div className="row end">
        {!complete && <span className="muted small">Add the missing details to save.</span>}
        <button type="button" className="btn primary" disabled={!complete} onClick={() => void save()}>
          Save
        </button>
      </div>
      {otp && (
        <PayoutCodeDialog
          emailHint={otp.emailHint}
          onClose={() => setOtp(undefined)}
          onCode={async (payoutOtp) => {
            if ((await send({ ...otp.body, payoutOtp })) === "saved") setOtp(undefined);
          }}
        />
      )}
    </div>
  );
}
