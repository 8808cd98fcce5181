// The title of where the user is, search, the money-figures switch, the bell and the user menu.
import { MOD_PREFIX, badgeText } from "../../lib/plural";
import { Menu } from "../../components/Menu";
import { useAuth } from "../auth/AuthProvider";
import { Icon } from "../icons";
import { pane } from "../navigation/routes";
import { useNavigation } from "../navigation/NavigationProvider";
import { sectionLabel } from "../sections";
import { useMoney } from "../useMoney";

export function TopBar({ own, unread, openPalette, openInbox }: { own: boolean; unread: number; openPalette: () => void; openInbox: () => void }) {
  const auth = useAuth();
  const { route, navigate } = useNavigation();
  const money = useMoney();
  const title = route.kind === "section" ? sectionLabel(route.id) : "Studio settings";
  const figuresLabel = money.hidden ? "Show money figures" : "Hide money figures";
  return (
    <header className="topbar">
      <h1 className="topbar-title">{title}</h1>
      <button className="search-btn" onClick={openPalette}>
        <Icon name="search" size={16} />
        <span>Search or jump to…</span>
        <kbd>{MOD_PREFIX}K</kbd>
      </button>
      <button className="icon-btn" title={figuresLabel} aria-label={figuresLabel} onClick={() => money.setHidden(!money.hidden)}>
        <Icon name={money.hidden ? "eyeOff" : "eye"} />
      </button>
      <button className="icon-btn bell" aria-label="Notifications" onClick={openInbox} data-testid="bell">
        <Icon name="bell" />
        {unread > 0 && <span className="badge dot" data-testid="unread-badge">{badgeText(unread)}</span>}
      </button>
      <div className="user">
        <Menu label="Account" items={[
          ...(own ? [{ label: "Studio settings", onSelect: () => navigate(pane("studio")) }] : []),
          { label: "Sign Out", onSelect: () => void auth.signOut() },
        ]} trigger={
          <button className="user-chip">
            {auth.userAvatarUrl ? (
              <img src={auth.userAvatarUrl} alt="" className="avatar" />
            ) : (
              <span className="avatar initials">{(auth.userDisplayName ?? "?").slice(0, 1).toUpperCase()}</span>
            )}
            <span className="user-name" data-testid="user-name">{auth.userDisplayName ?? "Your studio"}</span>
          </button>
        } />
      </div>
    </header>
  );
}
