// Envelope readers the endpoint modules share, over the field readers of `normalize`.
import { asRecord, type Raw } from "../../lib/json";
import { field, id, unwrap } from "../normalize";

/** A list answered bare or under `member`; anything else reads as empty. */
export function listIn<T>(body: unknown, member: string): T[] {
  const v = unwrap(body, member);
  return Array.isArray(v) ? (v as T[]) : [];
}

/** A record answered bare or under `member`. */
export function recordIn(body: unknown, member: string): Raw {
  return asRecord(unwrap(body, member));
}

/** Copies a record with its id under `id`, whether the service sent `id` or `_id`. */
export function withId<T extends { id: string }>(raw: unknown): T {
  const o = asRecord(raw);
  return { ...o, id: id(field(o, "id", ["_id"])) ?? "" } as unknown as T;
}
