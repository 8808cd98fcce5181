// Studio settings and its panes.
import type { ReactNode } from "react";
import type { PaneId } from "./navigation/routes";
import { Icon } from "./icons";
import { useAppUpdater } from "./updates/AppUpdaterProvider";

export const SETTINGS_CARDS: { id: PaneId; title: string; text: string }[] = [
  { id: "payouts", title: "Payments & payouts", text: "Currency setings and how you get paid" },
  { id: "ratecard", title: "Rate card & tax", text: "Packages, add-ons, and tax on invoices" },
  { id: "scheduling", title: "Scheduling", text: "Let clients book sessions directly from your calendar" },
  { id: "team", title: "Team", text: "Studios you belong to and people on your studio team" },
  { id: "notifications", title: "Notifications", text: "Desktop, phone and email — choose what reaches you where" },
  { id: "gallery", title: "Gallery defaults", text: "Selection disclaimer and studio-wide gallery settings" },
  { id: "profile", title: "Studio profile", text: "Public studio page, photos, and bio" },
];

function About() {
  const u = useAppUpdater();
  const label =
    u.status === "checking"
      ? "Checking…"
      : u.status === "available"
        ? `Update ${u.version ?? ""}`
        : u.checkFailed
          ? "Couldn't check — try again"
          : u.justConfirmedLatest
            ? "You're up to date"
            : "Check for updates";
  return (
    <section className="about card">
      <div>
        <h3>About Pelgo</h3>
        <p className="muted">Version {u.currentVersion ?? "—"}</p>
      </div>
      <button
        className="btn ghost"
        disabled={u.status === "checking" || u.status === "downloading"}
        onClick={() => (u.status === "available" ? void u.install() : void u.check(true))}
      >
        {label}
      </button>
    </section>
  );
}

export function StudioSettings({ onOpen }: { onOpen: (id: PaneId) => void }) {
  return (
    <div className="settings" data-testid="pane-studio">
      <header className="page-head">
        <h1>Studio settings</h1>
        <p className="muted">Payments, pricing, galleries, and your public portfolio</p>
      </header>
      <div className="card-grid">
        {SETTINGS_CARDS.map((c) => (
          <button key={c.id} className="card setting-card" onClick={() => onOpen(c.id)}>
            <span>
              <strong>{c.title}</strong>
              <span className="muted">{c.text}</span>
            </span>
            <Icon name="chevron" />
          </button>
        ))}
      </div>
      <About />
    </div>
  );
}

export function SettingsPane({ id, onBack, children }: { id: PaneId; onBack: () => void; children?: ReactNode }) {
  const card = SETTINGS_CARDS.find((c) => c.id === id);
  return (
    <div className="settings" data-testid={`pane-${id}`}>
      <button className="btn ghost small back" onClick={onBack}>
        ← Studio settings
      </button>
      <header className="page-head">
        <h1>{card?.title ?? "Settings"}</h1>
        <p className="muted">{card?.text}</p>
      </header>
      {children ?? (
        <div className="empty small">
          <span className="muted">Nothing to set here yet.</span>
        </div>
      )}
    </div>
  );
}
