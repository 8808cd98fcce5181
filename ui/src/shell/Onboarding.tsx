// First-run setup for a photographer's studio.
import { useMemo, useState } from "react";
import { completeOnboarding } from "../service/endpoints/session";
import { useAuth } from "./auth/AuthProvider";
import { LogoMark } from "./Logo";

const STEPS = ["Your studio", "Rate card", "Scheduling", "Lead funnels", "Ready"] as const;
const FUNNELS = ["Instagram", "WhatsApp", "Email", "Website"] as const;

function timeZones(): string[] {
  try {
    return Intl.supportedValuesOf("timeZone");
  } catch {
    return ["UTC"];
  }
}

export function Onboarding({ forced, onDone }: { forced: boolean; onDone: () => void }) {
  const auth = useAuth();
  const zones = useMemo(timeZones, []);
  const [step, setStep] = useState(0);
  const [name, setName] = useState(auth.user?.studioName ?? "");
  const [location, setLocation] = useState("");
  const [zone, setZone] = useState(() => Intl.DateTimeFormat().resolvedOptions().timeZone ?? "");
  const [funnels, setFunnels] = useState<string[]>([]);
  const [problem, setProblem] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const next = () => {
    setProblem(null);
    if (step === 0) {
      if (!name.trim() && !location.trim()) return setProblem("Studio name and location are required");
      if (!name.trim()) return setProblem("Add your studio name");
      if (!location.trim()) return setProblem("Add your city or location");
      if (!zone) return setProblem("Select a timezone to continue");
    }
    setStep((s) => Math.min(STEPS.length - 1, s + 1));
  };

  const finish = async () => {
    setSaving(true);
    setProblem(null);
    try {
      // A forced preview only ends for this run; a profile that needs setup is still completed.
      if (!forced || auth.needsPhotographerOnboarding) {
        await completeOnboarding(name, location);
        await auth.refreshUser();
      }
      onDone();
    } catch {
      setProblem("Could not finish setup");
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="onboarding">
      <aside className="onboarding-steps">
        <LogoMark size={36} />
        <ol>
          {STEPS.map((label, i) => (
            <li key={label} className={i === step ? "current" : i < step ? "done" : ""}>
              <span className="step-dot">{i < step ? "✓" : i + 1}</span>
              {label}
            </li>
          ))}
        </ol>
      </aside>
      <main className="onboarding-body">
        <div className="eyebrow">
          Step {step + 1} of {STEPS.length}
        </div>
        <h1>{step === STEPS.length - 1 ? `You're set, ${name.trim() || auth.userDisplayName || ""}` : STEPS[step]}</h1>
        {step === 0 && (
          <div className="form">
            <label>
              Studio name
              <input value={name} onChange={(e) => setName(e.target.value)} placeholder="e.g. Golden Hour Studio" autoFocus />
            </label>
            <label>
              City or location
              <input value={location} onChange={(e) => setLocation(e.target.value)} placeholder="e.g. Lagos, Nigeria" />
            </label>
            <label>
              Time zone
              <select value={zone} onChange={(e) => setZone(e.target.value)}>
                <option value="">Select a timezone</option>
                {zones.map((z) => (
                  <option key={z} value={z}>
                    {z}
                  </option>
                ))}
              </select>
            </label>
          </div>
        )}
        {step === 1 && <p className="muted">Add your packages and add-ons now or later from Studio settings → Rate card &amp; tax.</p>}
        {step === 2 && <p className="muted">Let clients book sessions directly from your calendar. You can set your availability later in Scheduling.</p>}
        {step === 3 && (
          <div className="chips">
            <p className="muted">Where do your enquiries come from? (optional)</p>
            {FUNNELS.map((f) => (
              <button
                key={f}
                className={`chip ${funnels.includes(f) ? "on" : ""}`}
                onClick={() => setFunnels((l) => (l.includes(f) ? l.filter((x) => x !== f) : [...l, f]))}
              >
                {f}
              </button>
            ))}
          </div>
        )}
        {step === 4 && <p className="muted">Your studio is ready. Deliver galleries, run bookings and get paid — all in one place.</p>}
        {problem && (
          <div className="error-box" role="alert">
            {problem}
          </div>
        )}
        <div className="row">
          {step > 0 && (
            <button className="btn ghost" onClick={() => setStep((s) => s - 1)} disabled={saving}>
              Back
            </button>
          )}
          {step < STEPS.length - 1 ? (
            <button className="btn primary" onClick={next}>
              Continue
            </button>
          ) : (
            <button className="btn primary" onClick={() => void finish()} disabled={saving}>
              {saving ? "Finishing…" : "Go to my studio"}
            </button>
          )}
        </div>
      </main>
    </div>
  );
}
