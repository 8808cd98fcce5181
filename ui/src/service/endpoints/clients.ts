// Clients, leads from the connected channels, website inquiries and lead capture.
import { bool, field, id as readId, text } from "../normalize";
import { asRecord, type Raw } from "../../lib/json";
import { listIn, recordIn } from "./answers";
import { normalizeBooking, type Booking } from "./bookings";
import { enc, filledIn, getJson, membershipPath, send } from "./request";

/** A client with `avatarUrl` and `isShared` folded from either spelling. */
export interface Client {
  _id: string;
  name?: string;
  email?: string;
  phone?: string;
  /** Without "@". */
  instagramHandle?: string;
  avatarUrl?: string;
  channel?: string;
  handle?: string;
  totalRevenue?: number;
  outstanding?: number;
  isShared: boolean;
}

export interface NewClient {
  name: string;
  email?: string;
  phone?: string;
}

export interface ClientChange {
  name: string;
  email: string;
  phone: string;
  instagramHandle: string;
}

export type LeadStatus = "new" | "active" | "lost" | "spam";

export interface LeadMessage {
  /** Seconds, or milliseconds when above 10¹². */
  timestamp: number;
  text: string;
  sender?: string;
}

export interface Lead {
  _id: string;
  name?: string;
  channel?: string;
  handle?: string;
  phone?: string;
  email?: string;
  location?: string;
  avatarUrl?: string;
  status?: LeadStatus;
  threadState?: string;
  lastMessages?: LeadMessage[];
  lastMessage?: string;
  notes?: string;
  updatedAt?: string;
  detectedServiceIds?: string[];
  detectedAddOnIds?: string[];
  role?: string;
  instagramHandle?: string;
  weddingDate?: string;
  weddingLocation?: string;
  receptionDate?: string;
  receptionLocation?: string;
  weddingDetails?: string;
  coupleDetails?: string;
  whatDrawsYou?: string;
}

export interface NewLead {
  name?: string;
  handle?: string;
  email?: string;
  phone?: string;
  notes?: string;
}

export interface Inquiry {
  _id: string;
  name?: string;
  email?: string;
  phone?: string;
  convertedBookingId?: string | null;
  message?: string;
}

export interface LeadCapture {
  inquiryEnabled?: boolean;
  gmailForwardConfirmed?: boolean;
  [field: string]: unknown;
}

function normalizeClient(raw: unknown): Client {
  const o = asRecord(raw);
  return {
    ...(o as Partial<Client>),
    _id: readId(field(o, "_id", ["id"])) ?? "",
    avatarUrl: text(field(o, "avatarUrl")),
    isShared: bool(field(o, "isShared")) === true,
  };
}

/** A client answered bare or under `client`. */
const clientIn = (body: unknown) => normalizeClient(recordIn(body, "client"));

const leadIn = (body: unknown) => recordIn(body, "lead") as unknown as Lead;

export async function listClients(q: { limit?: number; skip?: number } = {}): Promise<Client[]> {
  return listIn(await getJson("/clients", { limit: q.limit, skip: q.skip }), "clients").map(normalizeClient);
}

export async function createClient(c: NewClient): Promise<Client> {
  return clientIn(await send("POST", "/clients", filledIn(c)));
}

/** A client in another studio the user works for. */
export async function createMembershipClient(membershipId: string, c: NewClient): Promise<Client> {
  return clientIn(await send("POST", membershipPath(membershipId, "clients"), filledIn(c)));
}

export async function getClient(id: string): Promise<Client> {
  return clientIn(await getJson(`/clients/${id}`));
}

/** Blank contact fields are sent as null so that they clear. */
export async function updateClient(id: string, c: ClientChange): Promise<Client> {
  const orNull = (v: string) => (v.trim() === "" ? null : v);
  const body = { name: c.name, email: orNull(c.email), phone: orNull(c.phone), instagramHandle: orNull(c.instagramHandle) };
  return clientIn(await send("PATCH", `/clients/${id}`, body));
}

/** Answers 204 or JSON; either is fine. */
export async function deleteClient(id: string): Promise<void> {
  await send("DELETE", `/clients/${id}`);
}

export async function listClientBookings(id: string, q: { limit?: number; skip?: number; q?: string } = {}): Promise<Booking[]> {
  const body = await getJson(`/clients/${id}/bookings`, { limit: q.limit, skip: q.skip, q: q.q });
  return listIn(body, "bookings").map(normalizeBooking);
}

/** Anything but a list (bare or under `leads`) reads as empty. */
export async function listLeads(q: { status?: LeadStatus; channel?: string; limit?: number; skip?: number } = {}): Promise<Lead[]> {
  return listIn<Lead>(await getJson("/leads", { status: q.status, channel: q.channel, limit: q.limit, skip: q.skip }), "leads");
}

export async function createLead(l: NewLead): Promise<Lead> {
  return leadIn(await send("POST", "/leads", filledIn(l)));
}

export async function createMembershipLead(membershipId: string, l: NewLead): Promise<Lead> {
  return leadIn(await send("POST", membershipPath(membershipId, "leads"), filledIn(l)));
}

export async function getLead(id: string): Promise<Lead> {
  return leadIn(await getJson(`/leads/${enc(id)}`));
}

export async function setLeadStatus(id: string, status: LeadStatus): Promise<Lead> {
  return leadIn(await send("PATCH", `/leads/${enc(id)}`, { status }));
}

/** Older messages than `before` (a timestamp); `nextCursor` pages further back. */
export async function listLeadMessages(id: string, before?: string | number): Promise<{ messages: LeadMessage[]; nextCursor: string | null }> {
  const body = asRecord(await getJson(`/leads/${enc(id)}/messages`, { before }));
  return { messages: listIn<LeadMessage>(body, "messages"), nextCursor: text(field(body, "nextCursor")) ?? null };
}

/** `clientId` when the lead is already known as a client. */
export async function convertLead(id: string, clientId?: string): Promise<Raw | null> {
  return send("POST", `/leads/${enc(id)}/convert`, clientId ? { clientId } : {});
}

export function getLeadBookingSuggestion(id: string): Promise<Lead> {
  return getJson(`/leads/${enc(id)}/booking-suggestion`);
}

/** Failures read as empty: the inbox shows what it has. */
export async function listInquiries(): Promise<Inquiry[]> {
  try {
    return listIn<Inquiry>(await getJson("/inquiries"), "inquiries");
  } catch {
    return [];
  }
}

export async function convertInquiry(id: string): Promise<Booking> {
  return normalizeBooking(asRecord(await send("POST", `/inquiries/${id}/convert`, {})).booking);
}

export function getLeadCapture(): Promise<LeadCapture> {
  return getJson("/lead-capture");
}

export function updateLeadCapture(change: { inquiryEnabled: boolean }): Promise<LeadCapture> {
  return send("PATCH", "/lead-capture", change);
}

export function confirmGmailForward(): Promise<LeadCapture> {
  return send("POST", "/lead-capture/gmail-forward-confirmed");
}
