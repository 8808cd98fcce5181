// The Bookings section: the pipeline board, or the booking its route names.
import { useCallback, useState } from "react";
import { section, type RouteTo } from "../../shell/navigation/routes";
import { useNavigation } from "../../shell/navigation/NavigationProvider";
import { PipelineBoard } from "./board/PipelineBoard";
import { BookingDetail } from "./detail/BookingDetail";
import { CreateBookingDialog } from "./form/CreateBookingDialog";
import { MonthSchedule } from "./schedule/MonthSchedule";

export function BookingsSection({ route }: { route: RouteTo<"collaboration"> }) {
  const { navigate } = useNavigation();
  const [creating, setCreating] = useState(false);
  const [view, setView] = useState<"pipeline" | "schedule">("pipeline");
  const open = useCallback((bookingId: string) => navigate(section("collaboration", { bookingId })), [navigate]);
  const { bookingId } = route;
  return (
    <div className="bookings" data-testid="section-collaboration">
      {bookingId ? (
        <>
          <button type="button" className="link" onClick={() => navigate(section("collaboration"))}>
            ← Bookings
          </button>
          <BookingDetail bookingId={bookingId} tab={route.tab ?? "overview"} onTab={(tab) => navigate(section("collaboration", { bookingId, tab }))} />
        </>
      ) : (
        <>
          <div className="toolbar">
            <h1>Bookings</h1>
            <button
              type="button"
              className="btn ghost"
              aria-pressed={view === "schedule"}
              onClick={() => setView(view === "schedule" ? "pipeline" : "schedule")}
            >
              {view === "schedule" ? "Pipeline" : "Schedule"}
            </button>
            <button type="button" className="btn primary" onClick={() => setCreating(true)}>
              New booking
            </button>
          </div>
          {view === "schedule" ? <MonthSchedule onOpen={open} /> : <PipelineBoard onOpen={open} />}
        </>
      )}
      <CreateBookingDialog open={creating} onOpenChange={setCreating} onCreated={open} />
    </div>
  );
}
