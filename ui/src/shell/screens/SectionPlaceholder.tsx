// A section's front page until its feature screen arrives; names what a route opened in it.
import { Icon } from "../icons";
import { routeTarget, type SectionRoute, type SectionId } from "../navigation/routes";
import { sectionLabel } from "../sections";
import { EmptyState } from "../../components/states";

const SECTION_BLURBS: Record<SectionId, string> = {
  home: "Your studio at a glance: today's bookings, galleries awaiting picks and money coming in.",
  selections: "Deliver photo and video galleries to clients and see what they pick.",
  collaboration: "Bookings, invoices and payments for every session.",
  timesheet: "Who is shooting what, and when.",
  clients: "Clients, leads and enquiries in one place.",
  money: "Income, expenses and payouts for your studio.",
  expenses: "Expenses you record for the studio you work with.",
  album: "Design photobooks from your clients' picks.",
};

export function SectionPlaceholder({ route }: { route: SectionRoute }) {
  const target = routeTarget(route);
  const note = route.id === "album" ? route.note : undefined;
  return (
    <div className="empty-section" data-testid={`section-${route.id}`}>
      <div className="empty-illustration">
        <Icon name={route.id} size={34} />
      </div>
      <h2>{sectionLabel(route.id)}</h2>
      <p className="muted">{SECTION_BLURBS[route.id]}</p>
      {note && <p className="note">{note}</p>}
      {target ? (
        <p className="route-target" data-testid="route-target">
          {target}
        </p>
      ) : (
        <EmptyState title="Nothing here yet." />
      )}
    </div>
  );
}
