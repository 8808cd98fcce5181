// Buckets and their fill rules as the two-step dialog sets them up: the checks, the rule it
// creates, the example sentence, and how a saved rule is described.
import type { AllocationBucket, AllocationRule } from "../../../service/endpoints/money";
import { checkAmount, round2 } from "../../../lib/amounts";
import { InputError } from "../../../lib/inputError";

export const BUCKET_NAME_MAX = 60;
/** The example payment of the preview sentence. */
export const PREVIEW_PAYMENT = 100_000;
export const PERCENT_ERROR = "Enter a percentage between 1 and 100.";

export interface RuleChoice {
  amountType: AllocationRule["amount_type"];
  trigger: AllocationRule["trigger"];
  /** The percent typed (0 … 100) for percentage rules, the amount for fixed ones. */
  value: number;
}

const triggerText = (t: AllocationRule["trigger"]) => (t === "first_payment" ? "first payment" : "every payment");

/** The name as it will be saved; refused when blank, too long or taken (ignoring case). */
export function checkBucketName(name: string, existing: Pick<AllocationBucket, "name">[]): string {
  const trimmed = name.trim();
  if (!trimmed) throw new InputError("Give the bucket a name.");
  if (trimmed.length > BUCKET_NAME_MAX) throw new InputError(`A bucket name can have at most ${BUCKET_NAME_MAX} characters.`);
  if (existing.some((b) => b.name.trim().toLowerCase() === trimmed.toLowerCase())) {
    throw new InputError(`A bucket named “${trimmed}” already exists`);
  }
  return trimmed;
}

function checkChoice(c: RuleChoice): number {
  if (c.amountType === "percentage") {
    if (typeof c.value !== "number" || !(c.value > 0 && c.value <= 100)) throw new InputError(PERCENT_ERROR);
    return c.value;
  }
  return checkAmount(c.value, "The amount", { positive: true });
}

/** The rule the dialog creates for a new bucket; percentages are stored as a fraction. */
export function ruleFor(bucketId: string, c: RuleChoice): Omit<AllocationRule, "id"> {
  const v = checkChoice(c);
  return { bucket_id: bucketId, amount_type: c.amountType, trigger: c.trigger, value: c.amountType === "percentage" ? v / 100 : v, active: true };
}

/** "Example: a ₦100,000 payment sends ₦20,000 to “Rent”, on the every payment." */
export function previewSentence(c: RuleChoice, bucketName: string, format: (amount: number) => string): string {
  const v = checkChoice(c);
  const share = c.amountType === "percentage" ? round2((PREVIEW_PAYMENT * v) / 100) : v;
  return `Example: a ${format(PREVIEW_PAYMENT)} payment sends ${format(share)} to “${bucketName.trim()}”, on the ${triggerText(c.trigger)}.`;
}

/** "₦5,000 on first payment", "20% on every payment". */
export function describeRule(r: Pick<AllocationRule, "amount_type" | "trigger" | "value">, format: (amount: number) => string): string {
  const amount = r.amount_type === "fixed" ? format(r.value) : `${Math.round(r.value * 100)}%`;
  return `${amount} on ${triggerText(r.trigger)}`;
}

export const NO_RULES_TEXT = "No rules yet — this bucket only fills up when you manually add to it.";

/** A withdrawal: above 0 and at most what the bucket holds. */
export function checkWithdrawal(amount: unknown, balance: number): number {
  const a = checkAmount(amount, "The amount", { positive: true });
  if (a > balance) throw new InputError("The amount is more than this bucket holds.");
  return a;
}
