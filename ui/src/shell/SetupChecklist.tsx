// "Finish setting up your studio" on the Dashboard, until every step is done or it is dismissed.
import { useEffect, useState } from "react";
import { cacheKeys, homeCache } from "../service/cache";
import { listClients } from "../service/endpoints/clients";
import { galleryGroups, listGalleries } from "../service/endpoints/galleries";
import { getPaymentSettings } from "../service/endpoints/money";
import { listServices } from "../service/endpoints/rateCard";
import type { Profile } from "../service/endpoints/session";
import { storeKeys } from "../service/keys";
import { afterFirstPaint } from "../lib/firstPaint";
import { storeGet, storeSet } from "../service/store";
import { Icon } from "./icons";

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
    void storeGet(storeKeys.onboardingChecklistDismissed)
      .then((v) => setDismissed(v === true))
      .catch(() => setDismissed(false));
  }, []);
  if (dismissed !== false) return null;
  const pct = setupPercent(progress);
  const dismiss = () => {
    setDismissed(true);
    // A forced onboarding preview must not hide the real checklist for good.
    if (!forcedOnboarding) void storeSet(storeKeys.onboardingChecklistDismissed, true).catch(() => {});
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
      <div className="progress">
        <div style={{ width: `${pct}%` }} />
      </div>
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

type StepCheck = { step: Exclude<keyof SetupProgress, "bookings">; done: () => Promise<boolean> };

// Each step's answer is kept in the home cache: the Dashboard shows the last known state at
// once and brings it up to date, and concurrent loads share one request.
const STEP_CHECKS: StepCheck[] = [
  { step: "rateCard", done: async () => (await listServices()).length > 0 },
  { step: "clients", done: async () => (await listClients({ limit: 1 })).length > 0 },
  { step: "galleries", done: async () => galleryGroups(await listGalleries({ status: "delivered", limit: 1 })).length > 0 },
  { step: "payments", done: async () => (await getPaymentSettings()).configured },
];

function knownSteps(ownBookings: boolean): SetupProgress {
  const p: SetupProgress = { rateCard: false, clients: false, bookings: ownBookings, galleries: false, payments: false };
  for (const c of STEP_CHECKS) p[c.step] = homeCache.peek<boolean>(cacheKeys.homeSetupStep(c.step)) === true;
  return p;
}

export function useSetupProgress(profile: Profile | null): SetupProgress {
  const ownBookings = (profile?.owned_booking_count ?? 0) > 0;
  const [progress, setProgress] = useState<SetupProgress>(() => knownSteps(ownBookings));
  useEffect(() => {
    let live = true;
    // The Dashboard paints with the steps known so far; the checks run after that.
    void afterFirstPaint()
      .then(() => Promise.all(STEP_CHECKS.map((c) => homeCache.fetch(cacheKeys.homeSetupStep(c.step), c.done).catch(() => false))))
      .then(() => {
        if (live) setProgress(knownSteps(ownBookings));
      });
    return () => {
      live = false;
    };
  }, [ownBookings]);
  return progress;
}
