// The rate card: packages and space tiers, extras, shareable rate-card links and extraction
// of an existing price sheet.
import { apiRequestRaw, json } from "../api";
import { failureText } from "../errors";
import { listIn, recordIn } from "./answers";
import { enc, filledIn, getJson, send } from "./request";

export interface RateCardService {
  _id: string;
  name: string;
  description?: string;
  basePrice: number;
  durationMinutes?: number;
  isAllDay?: boolean;
  includes?: string[];
  /** "rental" marks a space tier; anything else is a shoot package. */
  kind?: string;
  resourceName?: string;
  resourceKind?: string;
  tierLabel?: string;
  includedHeadcount?: number;
  maxHeadcount?: number;
  isActive?: boolean;
}

export type RateCardServiceInput = Omit<RateCardService, "_id">;

export interface Extra {
  _id: string;
  name: string;
  price: number;
  description?: string;
}

export type ExtraInput = Omit<Extra, "_id">;

export interface PricingRule {
  type: string;
  amount?: number;
  per?: "person_hour" | "person_session" | "person" | "hour";
  percent?: number;
  minResources?: number;
  durationMinutes?: number;
  name?: string;
  trigger?: string;
  label?: string;
  inclusive?: boolean;
  refundable?: boolean;
  creditedToFinal?: boolean;
  appliesTo?: string[];
  text?: string;
}

export interface ExtractedSpace {
  name: string;
  kind?: string;
  description?: string;
  includes?: string[];
  tiers: { label: string; basePrice: number; durationMinutes?: number }[];
}

export interface Extraction {
  services: RateCardServiceInput[];
  addOns: ExtraInput[];
  resources: ExtractedSpace[];
  pricingRules: PricingRule[];
  operationPolicy: { type: string; text: string }[];
  currency?: string;
  documentType?: string;
}

export interface SavedExtraction {
  services: RateCardService[];
  addOns: Extra[];
  rentals: RateCardService[];
  pricingRules: PricingRule[];
}

export interface RateCardShare {
  public_id: string;
  title?: string;
  services: string[];
  add_ons: string[];
  prices_visible: boolean;
  published_at?: string;
  share_url: string;
}

export interface NewRateCardShare {
  /** Left out when blank. */
  title?: string;
  serviceIds: string[];
  addOnIds: string[];
  pricesVisible: boolean;
}

export async function listServices(): Promise<RateCardService[]> {
  return listIn(await getJson("/services", { limit: 100 }), "services");
}

export async function createService(s: RateCardServiceInput): Promise<RateCardService> {
  return recordIn(await send("POST", "/services", s), "service") as unknown as RateCardService;
}

export async function updateService(serviceId: string, s: Partial<RateCardServiceInput>): Promise<RateCardService> {
  return recordIn(await send("PATCH", `/services/${serviceId}`, s), "service") as unknown as RateCardService;
}

export async function deleteService(serviceId: string): Promise<void> {
  await send("DELETE", `/services/${serviceId}`);
}

export async function listExtras(): Promise<Extra[]> {
  return listIn(await getJson("/add-ons"), "addOns");
}

export async function createExtra(e: ExtraInput): Promise<Extra> {
  return recordIn(await send("POST", "/add-ons", e), "addOn") as unknown as Extra;
}

export async function updateExtra(extraId: string, e: Partial<ExtraInput>): Promise<Extra> {
  return recordIn(await send("PATCH", `/add-ons/${extraId}`, e), "addOn") as unknown as Extra;
}

export async function deleteExtra(extraId: string): Promise<void> {
  await send("DELETE", `/add-ons/${extraId}`);
}

export async function listRateCardShares(): Promise<RateCardShare[]> {
  return listIn(await getJson("/me/rate-card-shares"), "shares");
}

export function createRateCardShare(share: NewRateCardShare): Promise<{ share_url: string }> {
  return send("POST", "/me/rate-card-shares", filledIn(share));
}

export function setRateCardSharePrices(publicId: string, pricesVisible: boolean): Promise<RateCardShare> {
  return send("PATCH", `/me/rate-card-shares/${enc(publicId)}`, { pricesVisible });
}

export async function deleteRateCardShare(publicId: string): Promise<void> {
  await send("DELETE", `/me/rate-card-shares/${enc(publicId)}`);
}

/** Hands photos or PDFs of a price sheet to the service, as multipart form data, each under "file". */
export async function extractRateCard(files: readonly Blob[]): Promise<Extraction> {
  if (files.length === 0) throw new Error("No file to upload");
  const form = new FormData();
  for (const f of files) form.append("file", f);
  const { res, text } = await apiRequestRaw("/extract/rate-card", { method: "POST", body: form });
  if (!res.ok) throw new Error(failureText(res.status, text));
  return json<Extraction>(res);
}

/** Saves a reviewed extraction into the rate card. */
export function saveExtraction(e: Omit<Extraction, "documentType">): Promise<SavedExtraction> {
  return send("POST", "/extract/save", {
    services: e.services,
    addOns: e.addOns,
    operationPolicy: e.operationPolicy,
    currency: e.currency,
    resources: e.resources,
    pricingRules: e.pricingRules,
  });
}
