// The tax rate and label on invoices, and how part hours of overtime are billed.
import { useState } from "react";
import { TextField } from "../../../components/Form";
import { ErrorState, LoadingState } from "../../../components/states";
import { cacheKeys } from "../../../service/cache";
import { getTaxSettings, updateTaxSettings, type TaxSettings } from "../../../service/endpoints/money";
import { useMutation } from "../../../service/data/useMutation";
import { useServiceData } from "../../../service/data/useServiceData";
import { useToast } from "../../../lib/toast";
import { taxSettingsToSave } from "../logic/taxSettings";

const ROUNDING: { id: TaxSettings["overtime_rounding"]; label: string; hint: string; example: string }[] = [
  { id: "up", label: "Round up", hint: "Any part of an hour bills a full hour", example: "a full hour" },
  { id: "exact", label: "Charge exact", hint: "Bills only the time used", example: "half an hour" },
];

export function TaxSettingsPane() {
  const { data, loading, reload } = useServiceData(cacheKeys.taxSettings, () => getTaxSettings());
  if (loading) return <LoadingState />;
  if (!data) return <ErrorState error="Could not load tax settings" onRetry={reload} />;
  return <TaxSettingsForm settings={data} />;
}

function TaxSettingsForm({ settings }: { settings: TaxSettings }) {
  const [rate, setRate] = useState(String(settings.vat_rate ?? 0));
  const [label, setLabel] = useState(settings.tax_label ?? "VAT");
  const [rounding, setRounding] = useState<TaxSettings["overtime_rounding"]>(settings.overtime_rounding === "exact" ? "exact" : "up");
  const [error, setError] = useState<string>();
  const mutate = useMutation();
  const toast = useToast();
  const save = async () => {
    let body: TaxSettings;
    try {
      body = taxSettingsToSave(rate, label, rounding);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
      return;
    }
    const result = await mutate<TaxSettings, TaxSettings>({
      key: cacheKeys.taxSettings,
      optimistic: () => body,
      send: () => updateTaxSettings(body),
      failure: "Could not save tax settings",
    });
    if (result.ok) toast("Tax settings saved", "success");
  };
  const example = ROUNDING.find((r) => r.id === rounding)?.example ?? "";
  return (
    <form
      className="card settings-form"
      data-testid="tax-settings"
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
    >
      <h3>Tax</h3>
      <div className="row">
        <TextField
          label="Rate (%)"
          inputMode="decimal"
          value={rate}
          error={error}
          onChange={(v) => {
            setRate(v);
            setError(undefined);
          }}
        />
        <TextField label="Label" value={label} placeholder="VAT" onChange={setLabel} />
      </div>
      <fieldset className="choice">
        <legend>Overtime — part hours</legend>
        {ROUNDING.map((r) => (
          <label key={r.id}>
            <input type="radio" name="overtime" checked={rounding === r.id} onChange={() => setRounding(r.id)} />
            <span>
              <strong>{r.label}</strong> <span className="muted small">{r.hint}</span>
            </span>
          </label>
        ))}
        <span className="muted small">A 3hr package booked 3½hrs charges {example} of overtime.</span>
      </fieldset>
      <div className="row end">
        <button type="submit" className="btn primary">
          Save
        </button>
      </div>
    </form>
  );
}
