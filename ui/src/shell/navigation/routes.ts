// Where the main window can be: a section with the parameters that open one thing in it,
// or a settings pane.
export type SectionId = "home" | "selections" | "collaboration" | "timesheet" | "clients" | "money" | "expenses" | "album";
export type PaneId = "studio" | "ratecard" | "scheduling" | "payouts" | "gallery" | "team" | "notifications" | "profile";

export type GalleryView = "photos" | "activity" | "notes";
export type BookingTab = "overview" | "invoices" | "payments" | "galleries" | "albums" | "team";
export type AlbumTab = "feedback" | "moments";

export interface SectionParams {
  home: object;
  selections: { galleryId?: string; view?: GalleryView; highlightFile?: string };
  collaboration: { bookingId?: string; tab?: BookingTab };
  timesheet: object;
  clients: { leadId?: string };
  money: { bookingId?: string };
  expenses: object;
  album: { albumId?: string; bookingId?: string; tab?: AlbumTab; spreadKey?: string; commentId?: string; note?: string };
}

export type SectionRoute = { [K in SectionId]: { kind: "section"; id: K } & SectionParams[K] }[SectionId];
export type PaneRoute = { kind: "pane"; id: PaneId };
export type Route = SectionRoute | PaneRoute;

export type RouteTo<K extends SectionId> = Extract<SectionRoute, { id: K }>;

/** A section route; the parameters are those of that section only. */
export function section<K extends SectionId>(id: K, params?: SectionParams[K]): RouteTo<K> {
  return { kind: "section", id, ...params } as RouteTo<K>;
}

export function pane(id: PaneId): PaneRoute {
  return { kind: "pane", id };
}

/** The sections the host menu may open. */
const MENU_SECTIONS: readonly SectionId[] = ["selections", "collaboration", "clients", "money", "album"];

/** The route of a "menu-navigate" payload; anything else is ignored. */
export function menuRoute(payload: unknown): SectionRoute | null {
  const id = MENU_SECTIONS.find((s) => s === payload);
  return id ? section(id) : null;
}

/** What a route opens, in words; null for a section's own front page. */
export function routeTarget(route: Route): string | null {
  if (route.kind === "pane") return null;
  const parts: string[] = [];
  switch (route.id) {
    case "selections":
      if (!route.galleryId) return null;
      parts.push(`Gallery ${route.galleryId}`);
      if (route.view && route.view !== "photos") parts.push(route.view);
      if (route.highlightFile) parts.push(route.highlightFile);
      break;
    case "collaboration":
      if (!route.bookingId) return null;
      parts.push(`Booking ${route.bookingId}`);
      if (route.tab) parts.push(route.tab);
      break;
    case "clients":
      if (!route.leadId) return null;
      parts.push(`Lead ${route.leadId}`);
      break;
    case "money":
      if (!route.bookingId) return null;
      parts.push(`Booking ${route.bookingId}`);
      break;
    case "album":
      if (route.albumId) parts.push(`Album ${route.albumId}`);
      else if (route.bookingId) parts.push(`Booking ${route.bookingId}`);
      else return null;
      if (route.tab) parts.push(route.tab);
      if (route.spreadKey) parts.push(`spread ${route.spreadKey}`);
      if (route.commentId) parts.push(`comment ${route.commentId}`);
      break;
    default:
      return null;
  }
  return parts.join(" · ");
}
