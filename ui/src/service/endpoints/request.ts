// The few shapes every endpoint function takes: a JSON read, a JSON write, a long write.
import { apiRequest, apiRequestLong, json } from "../api";
import { buildQuery, type QueryParams } from "../query";

export type Method = "POST" | "PUT" | "PATCH" | "DELETE";

/** Ids that may hold characters with a meaning in a path (lead ids, integration names, share ids, track ids). */
export const enc = encodeURIComponent;

/** A list path in another studio the user works for: "/team-members/memberships/{id}/{list}". */
export function membershipPath(membershipId: string, list: string): string {
  return `/team-members/memberships/${membershipId}/${list}`;
}

/** A body without its blank text fields: new records leave out what the user left empty. */
export function filledIn<T extends object>(fields: T): Partial<T> {
  return Object.fromEntries(Object.entries(fields).filter(([, v]) => !(typeof v === "string" && v.trim() === ""))) as Partial<T>;
}

function jsonInit(method: Method | "GET", body: unknown, init: RequestInit): RequestInit {
  return { ...init, method, ...(body === undefined ? {} : { body: JSON.stringify(body) }) };
}

export async function getJson<T>(path: string, query: QueryParams = {}, init: RequestInit = {}): Promise<T> {
  return json<T>(await apiRequest(`${path}${buildQuery(query)}`, { ...init, method: "GET" }));
}

/** A write with a JSON body (or none); the parsed answer, null for an empty one. */
export async function send<T = unknown>(method: Method, path: string, body?: unknown, init: RequestInit = {}): Promise<T> {
  return json<T>(await apiRequest(path, jsonInit(method, body, init)));
}

/** A write that may run for minutes on the service; the wrapper's time-out variant. */
export async function sendLong<T>(path: string, body?: unknown, timeoutMs?: number): Promise<T> {
  return json<T>(await apiRequestLong(path, jsonInit("POST", body, {}), timeoutMs));
}
