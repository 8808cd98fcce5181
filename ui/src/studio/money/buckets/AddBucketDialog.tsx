// Adding a bucket in two steps: what it is, then how it fills up. The bucket is created
// first, then its rule.
import { useState } from "react";
import { AmountInput } from "../../../components/AmountInput";
import { Dialog } from "../../../components/Dialog";
import { Field, TextField } from "../../../components/Form";
import { cacheKeys, invalidateMoney } from "../../../service/cache";
import { createAllocationRule, createBucket, type AllocationBucket, type AllocationRule } from "../../../service/endpoints/money";
import { useMutation } from "../../../service/data/useMutation";
import { dataCache } from "../../../service/cache";
import { useMoney } from "../../../shell/useMoney";
import { useToast } from "../../../lib/toast";
import { checkBucketName, previewSentence, ruleFor, type RuleChoice } from "../logic/bucketRules";
import { PALETTE } from "../logic/palette";
import { ColourPicker } from "./ColourPicker";

function Choice<V extends string>({
  name,
  value,
  options,
  onChange,
}: {
  name: string;
  value: V;
  options: { id: V; label: string; hint: string }[];
  onChange: (v: V) => void;
}) {
  return (
    <div className="choice-cards" role="radiogroup" aria-label={name}>
      {options.map((o) => (
        <button
          key={o.id}
          type="button"
          role="radio"
          aria-checked={value === o.id}
          className={`card choice-card ${value === o.id ? "on" : ""}`}
          onClick={() => onChange(o.id)}
        >
          <strong>{o.label}</strong>
          <span className="muted small">{o.hint}</span>
        </button>
      ))}
    </div>
  );
}

export function AddBucketDialog({ buckets, onClose }: { buckets: AllocationBucket[]; onClose: () => void }) {
  const { format, symbol } = useMoney();
  const mutate = useMutation();
  const toast = useToast();
  const [step, setStep] = useState<1 | 2>(1);
  const [name, setName] = useState("");
  const [target, setTarget] = useState<number>();
  const [color, setColor] = useState(PALETTE[3]!.color);
  const [amountType, setAmountType] = useState<AllocationRule["amount_type"]>("percentage");
  const [trigger, setTrigger] = useState<AllocationRule["trigger"]>("every_payment");
  const [value, setValue] = useState<number>();
  const [error, setError] = useState<string>();
  const [busy, setBusy] = useState(false);

  const choice: RuleChoice = { amountType, trigger, value: value ?? Number.NaN };
  let preview: string | undefined;
  try {
    preview = value === undefined ? undefined : previewSentence(choice, name, format);
  } catch {
    preview = undefined;
  }

  const next = () => {
    try {
      setName(checkBucketName(name, buckets));
      setError(undefined);
      setStep(2);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    }
  };

  const create = async () => {
    let checked: string;
    try {
      checked = checkBucketName(name, buckets);
      ruleFor("", choice);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
      return;
    }
    setBusy(true);
    const result = await mutate({
      send: async () => {
        const bucket = await createBucket({ name: checked, color, target: target ?? null });
        return createAllocationRule({ ...ruleFor(bucket.id, choice), name: null });
      },
      invalidate: () => {
        dataCache.invalidate(cacheKeys.moneyBuckets);
        dataCache.invalidate(cacheKeys.moneyRules);
        invalidateMoney();
      },
      failure: "Could not create bucket",
    });
    setBusy(false);
    if (!result.ok) return;
    toast(`“${checked}” is set up`, "success");
    onClose();
  };

  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={step === 1 ? "Add a bucket" : "How does it fill up?"}>
      {step === 1 ? (
        <form
          className="form"
          onSubmit={(e) => {
            e.preventDefault();
            next();
          }}
        >
          <TextField
            label="Name"
            value={name}
            onChange={(v) => {
              setName(v);
              setError(undefined);
            }}
            error={error}
            placeholder="e.g. Rent"
            autoFocus
          />
          <AmountInput
            symbol={symbol}
            label="Target (optional)"
            value={target}
            onChange={setTarget}
            hint="Just for tracking progress — doesn't limit anything."
          />
          <Field label="Colour">{() => <ColourPicker value={color} onChange={setColor} label="Colour" />}</Field>
          <div className="dialog-actions">
            <button type="button" className="btn ghost" onClick={onClose}>
              Cancel
            </button>
            <button type="submit" className="btn primary">
              Next
            </button>
          </div>
        </form>
      ) : (
        <form
          className="form"
          onSubmit={(e) => {
            e.preventDefault();
            void create();
          }}
        >
          <Choice
            name="Amount"
            value={amountType}
            onChange={(v) => {
              setAmountType(v);
              setValue(undefined);
              setError(undefined);
            }}
            options={[
              { id: "fixed", label: "Fixed", hint: "Same amount every time" },
              { id: "percentage", label: "Percentage", hint: "A share of the payment" },
            ]}
          />
          {amountType === "percentage" ? (
            <TextField
              label="Percentage"
              inputMode="decimal"
              value={value === undefined ? "" : String(value)}
              error={error}
              onChange={(v) => {
                setError(undefined);
                setValue(v.trim() === "" ? undefined : Number(v));
              }}
            />
          ) : (
            <AmountInput
              symbol={symbol}
              label="Amount"
              value={value}
              onChange={(v) => {
                setError(undefined);
                setValue(v);
              }}
              error={error}
            />
          )}
          <Choice
            name="When"
            value={trigger}
            onChange={setTrigger}
            options={[
              { id: "first_payment", label: "First payment", hint: "Once, on the first payment" },
              { id: "every_payment", label: "Every payment", hint: "Every time a payment comes in" },
            ]}
          />
          {preview && (
            <p className="preview" data-testid="rule-preview">
              {preview}
            </p>
          )}
          <div className="dialog-actions">
            <button
              type="button"
              className="btn ghost"
              onClick={() => {
                setError(undefined);
                setStep(1);
              }}
            >
              Back
            </button>
            <button type="submit" className="btn primary" disabled={busy}>
              Create bucket
            </button>
          </div>
        </form>
      )}
    </Dialog>
  );
}
