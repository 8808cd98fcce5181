// The main window while signed in: sidebar, sections, panes, palette, notifications, updates.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { events, listen, windows } from "../host";
import { cacheKeys, dataCache } from "../service/cache";
import { localGet } from "../service/store";
import { listSharedBookings } from "../service/endpoints/bookings";
import type { AppNotification } from "../service/endpoints/notifications";
import { MOD_PREFIX, badgeText } from "../lib/plural";
import { useAuth } from "./auth/AuthProvider";
import { CommandPalette, type PaletteCommand } from "./CommandPalette";
import { Icon } from "./icons";
import { LogoMark } from "./Logo";
import { NotificationPanel } from "./notifications/NotificationPanel";
import { COLLAB_CHANGED_EVENT, useNotifications } from "./notifications/NotificationsProvider";
import { GALLERIES_RELOAD_EVENT } from "./notifications/controller";
import { targetOf } from "./notifications/model";
import { EmptySection, SettingsPane, StudioSettings } from "./panes";
import { SetupChecklist, useSetupProgress } from "./SetupChecklist";
import { FORCE_ONBOARDING_KEY, moneyFiguresHidden, sidebarCollapsed, useTheme } from "./prefs";
import { SECTIONS, allowedSections, resolveView, sectionLabel, type PaneId, type SectionId, type View } from "./sections";
import { UpdateBanner, WhatsNew } from "./updates/UpdateBanner";
import { OWN, useWorkspace } from "./workspace/WorkspaceProvider";

const MENU_SECTIONS: SectionId[] = ["selections", "collaboration", "clients", "money", "album"];

function isTypingTarget(t: EventTarget | null): boolean {
  const el = t as HTMLElement | null;
  if (!el) return false;
  return el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.tagName === "SELECT" || el.isContentEditable;
}

async function albumEditorOpen(): Promise<boolean> {
  return (await windows.labels().catch(() => [] as string[])).includes("album-editor");
}

export function MainShell() {
  const auth = useAuth();
  const ws = useWorkspace();
  const nc = useNotifications();
  const own = ws.active === OWN;
  const [collapsed, setCollapsed] = sidebarCollapsed.useValue();
  const [figuresHidden, setFiguresHidden] = moneyFiguresHidden.useValue();
  const [theme, setTheme] = useTheme();
  const [view, setView] = useState<View>({ kind: "section", id: own ? "home" : "selections" });
  const [note, setNote] = useState<string | null>(null);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [inboxOpen, setInboxOpen] = useState(false);
  const [userMenu, setUserMenu] = useState(false);
  const [sharedCount, setSharedCount] = useState<number | undefined>(() =>
    dataCache.peek<unknown[]>(cacheKeys.bookingsShared)?.length,
  );

  // The shared-bookings rule needs the list only when the profile does not decide it.
  const profile = auth.user;
  useEffect(() => {
    if (!own || profile?.show_shared_tab !== undefined) return;
    let live = true;
    dataCache
      .fetch(cacheKeys.bookingsShared, listSharedBookings)
      .then((l) => live && setSharedCount(l.length))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [own, profile?.show_shared_tab, ws.workspaceEpoch]);

  const allowed = useMemo(
    () => allowedSections({ profile, membership: ws.activeMembership, sharedBookingsCount: sharedCount }),
    [profile, ws.activeMembership, sharedCount],
  );
  const shown = resolveView(view, allowed, own);
  useEffect(() => {
    if (shown.kind !== view.kind || shown.id !== view.id) setView(shown);
  }, [shown, view]);

  // A workspace switch closes panes and starts over on the workspace's home.
  const epoch = useRef(ws.workspaceEpoch);
  useEffect(() => {
    if (epoch.current === ws.workspaceEpoch) return;
    epoch.current = ws.workspaceEpoch;
    setInboxOpen(false);
    setNote(null);
    setView({ kind: "section", id: own ? "home" : "selections" });
  }, [ws.workspaceEpoch, own]);

  const go = useCallback((id: SectionId, withNote: string | null = null) => {
    setNote(withNote);
    setView({ kind: "section", id });
  }, []);
  const openPane = useCallback((id: PaneId) => setView({ kind: "pane", id }), []);

  const focusAlbumEditor = useCallback(async () => {
    if (await albumEditorOpen()) {
      await windows.action({ label: "album-editor", action: "unmaximize" }).catch(() => {});
      await windows.action({ label: "album-editor", action: "show" }).catch(() => {});
      await windows.action({ label: "album-editor", action: "focus" }).catch(() => {});
    } else if (allowed.has("album")) {
      go("album", "No album is open — pick one to start editing");
    }
  }, [allowed, go]);

  const openNotification = useCallback(
    async (n: AppNotification) => {
      void nc.centre.markRead(n.id);
      setInboxOpen(false);
      const t = targetOf(n);
      if (t.albumId && (await albumEditorOpen())) {
        await events.emit("album-editor:focus-request", { albumId: t.albumId, spreadKey: t.spreadKey, commentId: t.commentId }, "album-editor");
        await windows.action({ label: "album-editor", action: "focus" }).catch(() => {});
        return;
      }
      go(t.section);
    },
    [nc.centre, go],
  );

  // An answered team invitation changes the memberships and the pending count.
  useEffect(() => {
    const onCollab = () => {
      void ws.reload();
      void auth.refreshUser();
    };
    window.addEventListener(COLLAB_CHANGED_EVENT, onCollab);
    return () => window.removeEventListener(COLLAB_CHANGED_EVENT, onCollab);
  }, [ws, auth]);

  // Host menu and tray commands.
  useEffect(() => {
    const stops = [
      listen("menu-preferences", () => own && setView({ kind: "pane", id: "studio" })),
      listen("menu-sign-out", () => void auth.signOut()),
      listen("menu-navigate", (p) => {
        if (typeof p === "string" && (MENU_SECTIONS as string[]).includes(p)) go(p as SectionId);
      }),
      listen("menu-reload", () => {}),
      listen("menu-command-palette", () => setPaletteOpen(true)),
      listen("album-cover-set", () => window.dispatchEvent(new Event(GALLERIES_RELOAD_EVENT))),
    ];
    return () => stops.forEach((s) => s());
  }, [auth, go, own]);

  const commands = useMemo<PaletteCommand[]>(() => {
    const list: PaletteCommand[] = [];
    const nav = (id: SectionId, hint?: string) =>
      list.push({ id, label: sectionLabel(id), group: "Navigate", hint, icon: id, run: () => go(id) });
    if (own) nav("home");
    nav("selections", `${MOD_PREFIX}1`);
    if (allowed.has("collaboration")) nav("collaboration", `${MOD_PREFIX}2`);
    if (allowed.has("timesheet")) nav("timesheet");
    if (allowed.has("clients")) nav("clients", `${MOD_PREFIX}3`);
    if (allowed.has("money")) nav("money", `${MOD_PREFIX}4`);
    if (allowed.has("album")) nav("album", `${MOD_PREFIX}${allowed.has("clients") ? 5 : 3}`);
    list.push({ id: "open-album", label: "Go to open album", group: "Actions", hint: `${MOD_PREFIX}Shift+A`, icon: "album", run: () => void focusAlbumEditor() });
    list.push({ id: "notifications", label: "Notifications", group: "Actions", icon: "bell", keywords: ["inbox"], run: () => setInboxOpen(true) });
    if (own) list.push({ id: "settings", label: "Settings", group: "Actions", hint: `${MOD_PREFIX},`, icon: "settings", keywords: ["preferences"], run: () => openPane("studio") });
    list.push({ id: "sign-out", label: "Sign out", group: "Actions", icon: "signout", keywords: ["log out"], run: () => void auth.signOut() });
    return list;
  }, [own, allowed, go, focusAlbumEditor, openPane, auth]);

  // Keyboard shortcuts.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const mod = e.ctrlKey || e.metaKey;
      if (mod && !e.shiftKey && e.key.toLowerCase() === "k") {
        e.preventDefault();
        setPaletteOpen((o) => !o);
        return;
      }
      if (mod && e.shiftKey && !e.altKey && e.key.toLowerCase() === "a") {
        e.preventDefault();
        void focusAlbumEditor();
        return;
      }
      if (paletteOpen || isTypingTarget(e.target)) return;
      if (mod && e.key === "1") go("selections");
      else if (mod && e.key === "2" && allowed.has("collaboration")) go("collaboration");
      else if (mod && e.key === "3" && allowed.has("album")) go("album");
      else if (mod && e.key === "," && own) openPane("studio");
      else return;
      e.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [paletteOpen, allowed, own, go, openPane, focusAlbumEditor]);

  const badges: Partial<Record<SectionId, number>> = {
    collaboration: own ? (profile?.pending_invite_count ?? 0) : 0,
  };
  const workspaces = [OWN, ...ws.memberships.map((m) => m.id)];
  const title = shown.kind === "section" ? sectionLabel(shown.id) : "Studio settings";
  const themeIcon = theme === "dark" ? "moon" : theme === "light" ? "sun" : "system";

  return (
    <div className={`app ${collapsed ? "collapsed" : ""}`}>
      <nav className="sidebar" aria-label="Sections">
        <div className="sidebar-top">
          <LogoMark size={30} />
          {!collapsed && <span className="brand">Pelgo</span>}
        </div>
        {workspaces.length > 1 && (
          <label className="workspace" title="Workspace">
            <span className="ws-avatar">{ws.label(ws.active).slice(0, 1).toUpperCase()}</span>
            {!collapsed && (
              <select value={ws.active} onChange={(e) => ws.switchTo(e.target.value)} aria-label="Workspace">
                {workspaces.map((id) => (
                  <option key={id} value={id}>{ws.label(id)}</option>
                ))}
              </select>
            )}
          </label>
        )}
        <ul className="nav">
          {SECTIONS.filter((s) => allowed.has(s.id)).map((s) => {
            const count = badges[s.id] ?? 0;
            const active = shown.kind === "section" && shown.id === s.id;
            return (
              <li key={s.id}>
                <button className={`nav-item ${active ? "active" : ""}`} aria-current={active ? "page" : undefined}
                  title={collapsed ? s.label : undefined} onClick={() => go(s.id)}>
                  <Icon name={s.id} size={19} />
                  {!collapsed && <span className="nav-label">{s.label}</span>}
                  {count > 0 && <span className="badge" aria-label={`${count} pending`}>{badgeText(count)}</span>}
                </button>
              </li>
            );
          })}
        </ul>
        <div className="sidebar-bottom">
          {own && (
            <button className={`nav-item ${shown.kind === "pane" ? "active" : ""}`} title="Settings" onClick={() => openPane("studio")}>
              <Icon name="settings" size={19} />
              {!collapsed && <span className="nav-label">Settings</span>}
            </button>
          )}
          <button className="nav-item" title={`Theme: ${theme}`} aria-label={`Theme: ${theme}`}
            onClick={() => setTheme(theme === "dark" ? "light" : theme === "light" ? "system" : "dark")}>
            <Icon name={themeIcon} size={19} />
            {!collapsed && <span className="nav-label">Theme: {theme[0]?.toUpperCase()}{theme.slice(1)}</span>}
          </button>
          <button className="nav-item" title={collapsed ? "Expand sidebar" : "Collapse sidebar"} onClick={() => setCollapsed(!collapsed)}>
            <Icon name="collapse" size={19} />
            {!collapsed && <span className="nav-label">Collapse</span>}
          </button>
        </div>
      </nav>

      <div className="main">
        <header className="topbar">
          <h1 className="topbar-title">{title}</h1>
          <button className="search-btn" onClick={() => setPaletteOpen(true)}>
            <Icon name="search" size={16} />
            <span>Search or jump to…</span>
            <kbd>{MOD_PREFIX}K</kbd>
          </button>
          <button className="icon-btn" title={figuresHidden ? "Show money figures" : "Hide money figures"}
            aria-label={figuresHidden ? "Show money figures" : "Hide money figures"} onClick={() => setFiguresHidden(!figuresHidden)}>
            <Icon name={figuresHidden ? "eyeOff" : "eye"} />
          </button>
          <button className="icon-btn bell" aria-label="Notifications" onClick={() => setInboxOpen(true)} data-testid="bell">
            <Icon name="bell" />
            {nc.unread > 0 && <span className="badge dot" data-testid="unread-badge">{badgeText(nc.unread)}</span>}
          </button>
          <div className="user">
            <button className="user-chip" onClick={() => setUserMenu((o) => !o)} aria-haspopup="menu" aria-expanded={userMenu}>
              {auth.userAvatarUrl ? (
                <img src={auth.userAvatarUrl} alt="" className="avatar" />
              ) : (
                <span className="avatar initials">{(auth.userDisplayName ?? "?").slice(0, 1).toUpperCase()}</span>
              )}
              <span className="user-name" data-testid="user-name">{auth.userDisplayName ?? "Your studio"}</span>
            </button>
            {userMenu && (
              <div className="menu" role="menu" onMouseLeave={() => setUserMenu(false)}>
                {own && <button role="menuitem" onClick={() => { setUserMenu(false); openPane("studio"); }}>Studio settings</button>}
                <button role="menuitem" onClick={() => void auth.signOut()}>Sign Out</button>
              </div>
            )}
          </div>
        </header>
        <main className="content">
          {shown.kind === "section" && shown.id === "home" ? (
            <Home />
          ) : shown.kind === "section" ? (
            <EmptySection id={shown.id} note={note} />
          ) : shown.id === "studio" ? (
            <StudioSettings onOpen={openPane} />
          ) : (
            <SettingsPane id={shown.id} onBack={() => openPane("studio")} />
          )}
        </main>
      </div>

      <UpdateBanner />
      <WhatsNew />
      {inboxOpen && <NotificationPanel onClose={() => setInboxOpen(false)} onOpen={(n) => void openNotification(n)} />}
      {paletteOpen && <CommandPalette commands={commands} onClose={() => setPaletteOpen(false)} />}
    </div>
  );
}


function Home() {
  const auth = useAuth();
  const progress = useSetupProgress(auth.user);
  return (
    <>
      <SetupChecklist progress={progress} forcedOnboarding={localGet(FORCE_ONBOARDING_KEY) === "1"} />
      <EmptySection id="home" />
    </>
  );
}
