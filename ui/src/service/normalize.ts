// Turns a service answer into one typed shape, once, at the endpoint function.
//
// The service spells some fields both ways ("currencyCode" and "currency_code"). A shape
// names each field in camelCase; its reader looks the camelCase key up first and falls back
// to the snake_case spelling (or listed aliases), so screens see one spelling only.
import { isRecord } from "../lib/json";

/** Reads one JSON value into a typed value; never throws on an unexpected value. */
export type Reader<T> = (value: unknown) => T;

/** "currencyCode" → "currency_code"; "_id" stays "_id". */
export function snakeCase(camel: string): string {
  return camel.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`);
}

/** The value of a field under its camelCase name, else its snake_case name, else an alias. */
export function field(raw: unknown, camel: string, aliases: readonly string[] = []): unknown {
  if (!isRecord(raw)) return undefined;
  for (const key of [camel, snakeCase(camel), ...aliases]) {
    const v = raw[key];
    if (v !== undefined && v !== null) return v;
  }
  return undefined;
}

export const text: Reader<string | undefined> = (v) => (typeof v === "string" ? v : undefined);
/** Numbers, and numeric text as some answers send counts as strings. */
export const num: Reader<number | undefined> = (v) => {
  if (typeof v === "number") return Number.isFinite(v) ? v : undefined;
  if (typeof v === "string" && v.trim() !== "") {
    const n = Number(v);
    return Number.isFinite(n) ? n : undefined;
  }
  return undefined;
};
export const bool: Reader<boolean | undefined> = (v) => (typeof v === "boolean" ? v : undefined);
/** Ids arrive as text or numbers; both become text. */
export const id: Reader<string | undefined> = (v) => (typeof v === "string" ? v : typeof v === "number" && Number.isFinite(v) ? String(v) : undefined);

export function withDefault<T>(read: Reader<T | undefined>, fallback: T): Reader<T> {
  return (v) => read(v) ?? fallback;
}

/** A list whose unreadable items are dropped; anything but a list reads as empty. */
export function listOf<T>(item: Reader<T | undefined>): Reader<T[]> {
  return (v) => (Array.isArray(v) ? v.map(item).filter((x): x is T => x !== undefined) : []);
}

type Shape = Record<string, Reader<unknown>>;
export type ShapeOf<S extends Shape> = { [K in keyof S]: ReturnType<S[K]> };

/**
 * A reader of an object: each field read through its reader from the camelCase key, the
 * snake_case key, or the aliases given for it. A value that is not an object reads as one
 * whose fields are all read from nothing (so defaults still apply).
 */
export function shape<S extends Shape>(fields: S, aliases: Partial<Record<keyof S, readonly string[]>> = {}): Reader<ShapeOf<S>> {
  const entries = Object.entries(fields);
  const aka = aliases as Partial<Record<string, readonly string[]>>;
  return (v) => {
    const out: Record<string, unknown> = {};
    for (const [k, read] of entries) out[k] = read(field(v, k, aka[k]));
    return out as ShapeOf<S>;
  };
}

/** An optional nested object: absent when the value is not an object. */
export function optional<T>(read: Reader<T>): Reader<T | undefined> {
  return (v) => (isRecord(v) ? read(v) : undefined);
}

/**
 * The payload inside an envelope: answers come bare or wrapped ({ data: … } or
 * { bookings: [...] }). The first named member that is present wins; otherwise the body itself.
 */
export function unwrap(body: unknown, ...members: string[]): unknown {
  if (!isRecord(body)) return body;
  for (const m of members) {
    const inner = field(body, m);
    if (inner !== undefined) return inner;
  }
  return body;
}
