// The booking form's remembered state: its per-session draft and the last deposit percent.

/** Drafts of another shape version are ignored rather than half-restored. */
export const DRAFT_SCHEMA_VERSION = 5;

export function currentDraft<T extends { schemaVersion: number }>(raw: unknown): T | undefined {
  return typeof raw === "object" && raw !== null && (raw as { schemaVersion?: unknown }).schemaVersion === DRAFT_SCHEMA_VERSION ? (raw as T) : undefined;
}

/** The stored deposit percent: a whole number 0 … 100, else 100 (the full amount upfront). */
export function rememberedDepositPercent(raw: unknown): number {
  const n = typeof raw === "number" ? raw : typeof raw === "string" && raw.trim() !== "" ? Number(raw) : Number.NaN;
  return Number.isInteger(n) && n >= 0 && n <= 100 ? n : 100;
}
