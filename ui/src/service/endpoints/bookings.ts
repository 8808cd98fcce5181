import { apiRequest, json } from "../api";
import { buildQuery } from "../query";

export interface BookingSummary {
  _id?: string;
  id?: string;
  [key: string]: unknown;
}

export async function approveBooking(id: string): Promise<void> {
  await apiRequest(`/bookings/${id}/approve`, { method: "POST" });
}

export async function declineBooking(id: string): Promise<void> {
  await apiRequest(`/bookings/${id}/decline`, { method: "POST" });
}

export async function listSharedBookings(): Promise<BookingSummary[]> {
  const body = await json<{ bookings?: BookingSummary[] } | BookingSummary[]>(
    await apiRequest(`/bookings${buildQuery({ shared_only: "true" })}`),
  );
  return Array.isArray(body) ? body : (body?.bookings ?? []);
}
