// How one received payment fills the buckets. Active rules apply in their order: every-payment
// rules always, first-payment rules only on a booking's first payment. A percentage takes its
// share of the payment (to the cent); a fixed rule its amount. Together they never take more
// than the payment: a rule gets at most what the rules before it left.
import type { AllocationRule } from "../../../service/endpoints/money";
import { checkAmount, round2 } from "../../../lib/amounts";

export interface Allocation {
  ruleId: string;
  bucketId: string;
  amount: number;
}

export function allocatePayment(amount: number, rules: AllocationRule[], firstPayment: boolean): Allocation[] {
  let left = checkAmount(amount, "The payment");
  const out: Allocation[] = [];
  for (const r of rules) {
    if (!r.active || (r.trigger === "first_payment" && !firstPayment)) continue;
    const wanted =
      r.amount_type === "percentage" ? round2(amount * checkAmount(r.value, "A rule's share", { max: 1 })) : checkAmount(r.value, "A rule's amount");
    const take = Math.min(wanted, left);
    if (take > 0) {
      out.push({ ruleId: r.id, bucketId: r.bucket_id, amount: take });
      left = round2(left - take);
    }
  }
  return out;
}
