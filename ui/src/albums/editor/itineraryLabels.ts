// Names of the itinerary's chapters and entrance roles, and the edits the panel makes.
import type { Itinerary, ItineraryItem } from "../../service/endpoints/albums";

export const KIND_LABEL: Record<ItineraryItem["kind"], string> = { opening: "Opening", entrance: "Entrance", program: "Program" };

export const ROLE_LABELS: readonly (readonly [string, string])[] = [
  ["mother_of_bride", "Mother of the bride"],
  ["mother_of_groom", "Mother of the groom"],
  ["father_of_bride", "Father of the bride"],
  ["father_of_groom", "Father of the groom"],
  ["parents_of_bride", "Bride's parents"],
  ["parents_of_groom", "Groom's parents"],
  ["bride_family", "Bride's family"],
  ["groom_family", "Groom's family"],
  ["bride_friends", "Bride's friends"],
  ["groom_friends", "Groom's friends"],
  ["friends", "Friends"],
  ["bridal_train", "Bridal train"],
  ["couple", "The couple's entrance"],
  ["guests", "Guests"],
  ["other", "Entrance"],
];

/** A role the list does not know (or none) is a plain entrance, "other". */
export const knownRole = (role: string | undefined): string => (role && ROLE_LABELS.some(([id]) => id === role) ? role : "other");

const edited = (items: ItineraryItem[]): Itinerary => ({ items, source: "edited" });

export const retitle = (it: Itinerary, index: number, title: string): Itinerary => edited(it.items.map((item, i) => (i === index ? { ...item, title } : item)));

export const setRole = (it: Itinerary, index: number, role: string): Itinerary =>
  edited(it.items.map((item, i) => (i === index ? { ...item, role, role_confidence: 1 } : item)));

/** The item takes the next one's photos; the next item goes. */
export function mergeWithNext(it: Itinerary, index: number): Itinerary {
  const next = it.items[index + 1];
  const item = it.items[index];
  if (!item || !next) return it;
  const merged = { ...item, photo_ids: [...item.photo_ids, ...next.photo_ids.filter((id) => !item.photo_ids.includes(id))] };
  return edited([...it.items.slice(0, index), merged, ...it.items.slice(index + 2)]);
}
