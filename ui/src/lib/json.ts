// Generic readers of parsed JSON, for the answers of the service and of the host alike.

/** A JSON object as parsed, its fields not yet checked. */
export type Raw = Record<string, unknown>;

export function isRecord(value: unknown): value is Raw {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The object itself; anything else reads as an empty object. */
export function asRecord(value: unknown): Raw {
  return isRecord(value) ? value : {};
}
