// The title of where the user is, search, the money-figures switch, the bell and the user menu.
import { Suspense, lazy, useState } from "react";
import { useFirstPaintDone } from "../../lib/firstPaint";
import { MOD_PREFIX, badgeText } from "../../lib/plural";
import { useAuth } from "../auth/AuthProvider";
import { Icon } from "../icons";
import { pane } from "../navigation/routes";
import { useNavigation } from "../navigation/NavigationProvider";
import { sectionLabel } from "../sections";
import { useMoney } from "../useMoney";

// The account menu's code (menu primitives and their positioning) loads after the first paint;
// until then its button is drawn alone, and a press on it opens the menu once the code is in.
const Menu = lazy(() => import("../../components/Menu").then((m) => ({ default: m.Menu })));

export function TopBar({ own, unread, openPalette, openInbox }: { own: boolean; unread: number; openPalette: () => void; openInbox: () => void }) {
  const auth = useAuth();
  const { route, navigate } = useNavigation();
  const money = useMoney();
  const title = route.kind === "section" ? sectionLabel(route.id) : "Studio settings";
  const figuresLabel = money.hidden ? "Show money figures" : "Hide money figures";
  const painted = useFirstPaintDone();
  const [menuWanted, setMenuWanted] = useState(false);
  const chip = (early: boolean) => (
    <button className="user-chip" onClick={early ? () => setMenuWanted(true) : undefined}>
      {auth.userAvatarUrl ? (
        <img src={auth.userAvatarUrl} alt="" className="avatar" />
      ) : (
        <span className="avatar initials">{(auth.userDisplayName ?? "?").slice(0, 1).toUpperCase()}</span>
      )}
      <span className="user-name" data-testid="user-name">
        {auth.userDisplayName ?? "Your studio"}
      </span>
    </button>
  );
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
        {unread > 0 && (
          <span className="badge dot" data-testid="unread-badge">
            {badgeText(unread)}
          </span>
        )}
      </button>
      <div className="user">
        {painted || menuWanted ? (
          <Suspense fallback={chip(true)}>
            <Menu
              label="Account"
              defaultOpen={menuWanted}
              trigger={chip(false)}
              items={[
                ...(own ? [{ label: "Studio settings", onSelect: () => navigate(pane("studio")) }] : []),
                { label: "Sign Out", onSelect: () => void auth.signOut() },
              ]}
            />
          </Suspense>
        ) : (
          chip(true)
        )}
      </div>
    </header>
  );
}
