// Sections with their badges, the workspace switcher, and the sidebar's own preferences.
import { badgeText } from "../../lib/plural";
import { Icon } from "../icons";
import { LogoMark } from "../Logo";
import { pane, section, type SectionId } from "../navigation/routes";
import { useNavigation } from "../navigation/NavigationProvider";
import { sidebarCollapsed, useTheme } from "../prefs";
import { SECTIONS } from "../sections";
import { OWN, useWorkspace } from "../workspace/WorkspaceProvider";
import { nextTheme } from "../../lib/theme";
import { sectionShortcuts, shortcutHint } from "./shortcuts";

export function Sidebar({ badges }: { badges: Partial<Record<SectionId, number>> }) {
  const ws = useWorkspace();
  const { route, navigate, allowed } = useNavigation();
  const [collapsed, setCollapsed] = sidebarCollapsed.useValue();
  const [theme, setTheme] = useTheme();
  const own = ws.active === OWN;
  const workspaces = [OWN, ...ws.memberships.map((m) => m.id)];
  const keys = sectionShortcuts(allowed);
  const themeIcon = theme === "dark" ? "moon" : theme === "light" ? "sun" : "system";
  return (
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
                <option key={id} value={id}>
                  {ws.label(id)}
                </option>
              ))}
            </select>
          )}
        </label>
      )}
      <ul className="nav">
        {SECTIONS.filter((s) => allowed.has(s.id)).map((s) => {
          const count = badges[s.id] ?? 0;
          const active = route.kind === "section" && route.id === s.id;
          const key = keys.get(s.id);
          return (
            <li key={s.id}>
              <button
                className={`nav-item ${active ? "active" : ""}`}
                aria-current={active ? "page" : undefined}
                title={collapsed ? `${s.label}${key ? ` (${shortcutHint(key)})` : ""}` : undefined}
                onClick={() => navigate(section(s.id))}
              >
                <Icon name={s.id} size={19} />
                {!collapsed && <span className="nav-label">{s.label}</span>}
                {count > 0 && (
                  <span className="badge" aria-label={`${count} pending`}>
                    {badgeText(count)}
                  </span>
                )}
              </button>
            </li>
          );
        })}
      </ul>
      <div className="sidebar-bottom">
        {own && (
          <button className={`nav-item ${route.kind === "pane" ? "active" : ""}`} title="Settings" onClick={() => navigate(pane("studio"))}>
            <Icon name="settings" size={19} />
            {!collapsed && <span className="nav-label">Settings</span>}
          </button>
        )}
        <button className="nav-item" title={`Theme: ${theme}`} aria-label={`Theme: ${theme}`} onClick={() => setTheme(nextTheme(theme))}>
          <Icon name={themeIcon} size={19} />
          {!collapsed && (
            <span className="nav-label">
              Theme: {theme[0]?.toUpperCase()}
              {theme.slice(1)}
            </span>
          )}
        </button>
        <button className="nav-item" title={collapsed ? "Expand sidebar" : "Collapse sidebar"} onClick={() => setCollapsed(!collapsed)}>
          <Icon name="collapse" size={19} />
          {!collapsed && <span className="nav-label">Collapse</span>}
        </button>
      </div>
    </nav>
  );
}
