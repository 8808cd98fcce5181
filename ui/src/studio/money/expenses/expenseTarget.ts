// Where the expense dialog writes and which bookings it offers: the studio's own expense paths,
// or those of a studio the user works for.
import { cacheKeys } from "../../../service/cache";
import { listBookings, type Booking } from "../../../service/endpoints/bookings";
import {
  createExpense,
  createMembershipExpense,
  updateExpense,
  updateMembershipExpense,
  type Expense,
  type ExpenseInput,
} from "../../../service/endpoints/money";
import { listMembershipBookings } from "../../../service/endpoints/team";

export interface ExpenseTarget {
  create: (e: ExpenseInput) => Promise<Expense>;
  update: (id: string, e: ExpenseInput) => Promise<Expense>;
  /** The bookings an expense may be charged to, under their cache key. */
  bookings: { key: string; load: () => Promise<Booking[]> };
}

export const studioExpenses: ExpenseTarget = {
  create: createExpense,
  update: updateExpense,
  bookings: { key: cacheKeys.bookingsOwn, load: () => listBookings({ limit: 100, owned_only: true }) },
};

export const membershipExpenses = (membershipId: string): ExpenseTarget => ({
  create: (e) => createMembershipExpense(membershipId, e),
  update: (id, e) => updateMembershipExpense(membershipId, id, e),
  bookings: { key: cacheKeys.membershipBookings(membershipId), load: () => listMembershipBookings(membershipId, { limit: 100 }) },
});
