// "Finish setting up your studio" on the Dashboard, until every step is done or it is dismissed.
import { useEffect, useState } from "react";
import { apiRequest, json } from "../service/api";
import { getPaymentSettings } from "../service/endpoints/money";
import type { Profile } from "../service/profile";
import { storeGet, storeSet } from "../service/store";
import { Icon } from "./icons";

export const CHECKLIST_DISMISSED_KEY = "onboarding_checklist_dismissed";

export interface SetupProgress {
  rateCard: boolean;
  clients: boolean;
  bookings: boolean;
  galleries: boolean;
  payments: boolean;
}

const STEPS: { key: keyof SetupProgress; label: string }[] = [
  { key: "rateCard", label: "Upload your rate card" },
  { key: "clients", label: "Add your first client" },
  { key: "bookings", label: "Create your first booking" },
  { key: "galleries", label: "Deliver your first gallery" },
  { key: "payments", label: "Set up payments" },
];

export function setupPercent(p: SetupProgress): number {
  return Math.round((STEPS.filter((s) => p[s.key]).length / STEPS.length) * 100);
}

export function SetupChecklist({ progress, forcedOnboarding }: { progress: SetupProgress; forcedOnboarding: boolean }) {
  const [dismissed, setDismissed] = useState<boolean | null>(null);
  useEffect(() => {
    void storeGet(CHECKLIST_DISMISSED_KEY)
      .then((v) => setDismissed(v === true))
      .catch(() => setDismissed(false));
  }, []);
  if (dismissed !== false) return null;
  const pct = setupPercent(progress);
  const dismiss = () => {
    setDismissed(true);
    // A forced onboarding preview must not hide the real checklist for good.
    if (!forcedOnboarding) void storeSet(CHECKLIST_DISMISSED_KEY, true).catch(() => {});
  };
  return (
    <section className="card checklist" aria-label="Finish setting up your studio">
      <header>
        <div>
          <h3>{pct === 100 ? "You're all set up!" : "Finish setting up your studio"}</h3>
          <span className="muted small">{pct}% complete</span>
        </div>
        <button className="icon-btn small" aria-label="Dismiss setup checklist" title="Dismiss setup checklist" onClick={dismiss}>
          <Icon name="x" size={15} />
        </button>
      </header>
      <div className="progress"><div style={{ width: `${pct}%` }} /></div>
      <ul>
        {STEPS.map((s) => (
          <li key={s.key} className={progress[s.key] ? "done" : ""}>
            <span className="check">{progress[s.key] && <Icon name="check" size={13} />}</span>
            {s.label}
          </li>
        ))}
      </ul>
    </section>
  );
}

/** True when a list answer (a list, or an object holding one) has an entry. */
function hasEntries(body: unknown): boolean {
  if (Array.isArray(body)) return body.length > 0;
  if (typeof body === "object" && body !== null) return Object.values(body).some((v) => Array.isArray(v) && v.length > 0);
  return false;
}

async function exists(path: string): Promise<boolean> {
  try {
    return hasEntries(await json(await apiRequest(path)));
  } catch {
    return false;
  }
}

export function useSetupProgress(profile: Profile | null): SetupProgress {
  const [progress, setProgress] = useState<SetupProgress>({
    rateCard: false, clients: false, bookings: false, galleries: false, payments: false,
  });
  const ownBookings = (profile?.owned_booking_count ?? 0) > 0;
  useEffect(() => {
    let live = true;
    void Promise.all([
      exists("/services?limit=100"),
      exists("/clients?limit=1"),
      exists("/selections?status=delivered&limit=1"),
      getPaymentSettings().then((s) => (s.configured ?? s.data?.configured) === true).catch(() => false),
    ]).then(([rateCard, clients, galleries, payments]) => {
      if (live) setProgress({ rateCard, clients, galleries, payments, bookings: ownBookings });
    });
    return () => {
      live = false;
    };
  }, [ownBookings]);
  return progress;
}
