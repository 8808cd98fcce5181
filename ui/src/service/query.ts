export type QueryValue = string | number | boolean | readonly string[] | null | undefined;
export type QueryParams = Record<string, QueryValue>;

/**
 * Query text from the parameters that have a value, in the given order; empty gives "".
 * A list is sent comma-joined, and an empty list counts as no value.
 */
export function buildQuery(params: QueryParams): string {
  const parts: string[] = [];
  for (const [k, v] of Object.entries(params)) {
    if (v === undefined || v === null || v === "") continue;
    const text = typeof v === "object" ? v.map(encodeURIComponent).join(",") : encodeURIComponent(String(v));
    if (text === "") continue;
    parts.push(`${encodeURIComponent(k)}=${text}`);
  }
  return parts.length ? `?${parts.join("&")}` : "";
}
