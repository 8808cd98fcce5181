// The active workspace: the user's own studio or a studio that made the user a team member.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { afterFirstPaint } from "../../lib/firstPaint";
import { setAlbumHistoryUser } from "../../service/albumHistoryUser";
import { clearResponseCaches } from "../../service/cache";
import { listMemberships, type Membership } from "../../service/endpoints/team";
import { localKeys } from "../../service/keys";
import { localGet, localRemove, localSet } from "../../service/store";
import { setActiveMembership } from "../../service/workspace";
import { useAuth } from "../auth/AuthProvider";

export const OWN = "own";
export const WORKSPACE_SWITCHED_EVENT = "workspace:switched";

export interface Workspace {
  memberships: Membership[];
  active: string;
  activeMembership: Membership | null;
  switching: boolean;
  workspaceEpoch: number;
  switchTo: (id: string) => void;
  reload: () => Promise<void>;
  label: (id: string) => string;
}

const WorkspaceContext = createContext<Workspace | null>(null);

export function useWorkspace(): Workspace {
  const w = useContext(WorkspaceContext);
  if (!w) throw new Error("useWorkspace outside WorkspaceProvider");
  return w;
}

export function membershipLabel(m: Membership): string {
  return m.studio_name?.trim() || m.owner_name?.trim() || "the studio";
}

function readStoredChoice(userId: string): string {
  const stored = localGet(localKeys.workspaceId(userId));
  if (stored) return stored;
  const legacy = localGet(localKeys.legacyWorkspaceId);
  if (legacy) {
    localRemove(localKeys.legacyWorkspaceId);
    localSet(localKeys.workspaceId(userId), legacy);
    return legacy;
  }
  return OWN;
}

export function WorkspaceProvider({ children }: { children: ReactNode }) {
  const { user, userDisplayName } = useAuth();
  const userId = user?._id ?? "";
  const [memberships, setMemberships] = useState<Membership[] | null>(null);
  const [active, setActive] = useState(() => (userId ? readStoredChoice(userId) : OWN));
  const [workspaceEpoch, setEpoch] = useState(0);

  const reload = useCallback(async () => {
    try {
      setMemberships(await listMemberships());
    } catch {
      setMemberships((m) => m ?? []);
    }
  }, []);

  // The own studio's screens need no membership to paint; a member workspace waits for its
  // membership (switching) and so loads it at once.
  const ownAtStart = useRef(active === OWN).current;
  useEffect(() => {
    void (ownAtStart ? afterFirstPaint().then(reload) : reload());
    const onFocus = () => void reload();
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [reload, ownAtStart]);

  // A remembered membership that is gone falls back to the own studio.
  useEffect(() => {
    if (memberships && active !== OWN && !memberships.some((m) => m.id === active)) setActive(OWN);
  }, [memberships, active]);

  const switchTo = useCallback(
    (id: string) => {
      if (id === active) return;
      clearResponseCaches();
      setAlbumHistoryUser(null);
      window.dispatchEvent(new CustomEvent(WORKSPACE_SWITCHED_EVENT, { detail: id }));
      if (userId) localSet(localKeys.workspaceId(userId), id);
      setActive(id);
      setEpoch((e) => e + 1);
    },
    [active, userId],
  );

  const value = useMemo<Workspace>(() => {
    const list = memberships ?? [];
    const activeMembership = active === OWN ? null : (list.find((m) => m.id === active) ?? null);
    // Set while rendering, so that lists loaded by the children already read the right studio.
    setActiveMembership(activeMembership?.id ?? null);
    return {
      memberships: list,
      active,
      activeMembership,
      switching: active !== OWN && memberships === null,
      workspaceEpoch,
      switchTo,
      reload,
      label: (id) => {
        if (id === OWN) return user?.studioName?.trim() || user?.name?.trim() || userDisplayName || "My studio";
        const m = list.find((x) => x.id === id);
        return m ? membershipLabel(m) : "the studio";
      },
    };
  }, [memberships, active, workspaceEpoch, switchTo, reload, user, userDisplayName]);

  return <WorkspaceContext.Provider value={value}>{children}</WorkspaceContext.Provider>;
}
