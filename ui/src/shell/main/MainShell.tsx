// The main window while signed in: sidebar, top bar, the section shown, palette, inbox, updates.
import { Suspense, useCallback, useEffect, useMemo, useState, type ComponentProps } from "react";
import type { CommandPalette as CommandPaletteCode } from "../CommandPalette";
import type { NotificationPanel as NotificationPanelCode } from "../notifications/NotificationPanel";
import type { UploadStatus as UploadStatusCode } from "../../uploads/screens/UploadStatus";
import { useGalleryBadge } from "../../galleries/list/useGalleryBadge";
import { useFirstPaintDone } from "../../lib/firstPaint";
import { preloadable } from "../preloadable";
import { useAuth } from "../auth/AuthProvider";
import { NavigationProvider, useNavigation } from "../navigation/NavigationProvider";
import { section, type SectionId } from "../navigation/routes";
import { COLLAB_CHANGED_EVENT, useNotifications } from "../notifications/NotificationsProvider";
import { sidebarCollapsed } from "../prefs";
import { UpdateBanner, WhatsNew } from "../updates/UpdateBanner";
import { useWorkspace } from "../workspace/WorkspaceProvider";
import { albumEditorOpen, raiseAlbumEditor } from "./albumEditor";
import { paletteCommands } from "./paletteCommands";
import { SectionOutlet } from "./SectionOutlet";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";
import { useAccess } from "./useAccess";
import { useHostMenu } from "./useHostMenu";
import { useOpenNotification } from "./useOpenNotification";
import { useShortcuts } from "./useShortcuts";
import { requestPick } from "../../uploads/screens/pickRequest";

// What only opens on request, or only matters once uploads run, loads right after the first
// paint instead of with the shell, so that it is there, without a fallback, when first wanted.
const palette = preloadable<ComponentProps<typeof CommandPaletteCode>>(() => import("../CommandPalette").then((m) => ({ default: m.CommandPalette })));
const inbox = preloadable<ComponentProps<typeof NotificationPanelCode>>(() =>
  import("../notifications/NotificationPanel").then((m) => ({ default: m.NotificationPanel })),
);
const uploads = preloadable<ComponentProps<typeof UploadStatusCode>>(() =>
  import("../../uploads/screens/UploadStatus").then((m) => ({ default: m.UploadStatus })),
);
const CommandPalette = palette.Component;
const NotificationPanel = inbox.Component;
const UploadStatus = uploads.Component;

export default function MainShell() {
  const ws = useWorkspace();
  const { own, allowed } = useAccess();
  // A workspace switch starts over on the workspace's first page with nothing open.
  return (
    <NavigationProvider key={ws.workspaceEpoch} own={own} allowed={allowed}>
      <Shell own={own} />
    </NavigationProvider>
  );
}

function Shell({ own }: { own: boolean }) {
  const auth = useAuth();
  const ws = useWorkspace();
  const nc = useNotifications();
  const { navigate, allowed } = useNavigation();
  const [collapsed] = sidebarCollapsed.useValue();
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [inboxOpen, setInboxOpen] = useState(false);

  const signOut = useCallback(() => void auth.signOut(), [auth]);
  const openPalette = useCallback(() => setPaletteOpen(true), []);
  const togglePalette = useCallback(() => setPaletteOpen((o) => !o), []);
  const openInbox = useCallback(() => setInboxOpen(true), []);
  const closeInbox = useCallback(() => setInboxOpen(false), []);

  const focusAlbumEditor = useCallback(() => {
    void albumEditorOpen().then((open) => {
      if (open) void raiseAlbumEditor();
      else if (allowed.has("album")) navigate(section("album", { note: "No album is open — pick one to start editing" }));
    });
  }, [allowed, navigate]);

  // An answered team invitation changes the memberships and the pending count.
  useEffect(() => {
    const onCollab = () => {
      void ws.reload();
      void auth.refreshUser();
    };
    window.addEventListener(COLLAB_CHANGED_EVENT, onCollab);
    return () => window.removeEventListener(COLLAB_CHANGED_EVENT, onCollab);
  }, [ws, auth]);

  const painted = useFirstPaintDone();
  useEffect(() => {
    if (painted) for (const part of [palette, inbox, uploads]) void part.preload().catch(() => {});
  }, [painted]);
  const galleries = useGalleryBadge(painted && allowed.has("selections") ? ws.active : null);
  useHostMenu({ own, signOut, openPalette });
  useShortcuts({ paletteOpen, togglePalette, focusAlbumEditor, own, onGalleriesKey: galleries.markAllViewed });
  const openNotification = useOpenNotification(closeInbox);
  const uploadMore = useCallback(
    (galleryId: string) => {
      navigate(section("selections", { galleryId }));
      requestPick(galleryId);
    },
    [navigate],
  );
  const refreshUser = useCallback(() => void auth.refreshUser(), [auth]);

  const commands = useMemo(
    () => paletteCommands({ own, allowed, navigate, focusAlbumEditor, openInbox, signOut }),
    [own, allowed, navigate, focusAlbumEditor, openInbox, signOut],
  );
  const badges: Partial<Record<SectionId, number>> = {
    selections: galleries.count,
    collaboration: own ? (auth.user?.pending_invite_count ?? 0) : 0,
  };

  return (
    <div className={`app ${collapsed ? "collapsed" : ""}`}>
      <Sidebar badges={badges} />
      <div className="main">
        <TopBar own={own} unread={nc.unread} openPalette={openPalette} openInbox={openInbox} />
        <SectionOutlet />
      </div>
      <Suspense fallback={null}>
        {painted && <UploadStatus onUploadMore={uploadMore} onFinished={refreshUser} />}
        {inboxOpen && <NotificationPanel onClose={closeInbox} onOpen={(n) => void openNotification(n)} />}
        {paletteOpen && <CommandPalette commands={commands} onClose={() => setPaletteOpen(false)} />}
      </Suspense>
      <UpdateBanner />
      <WhatsNew />
    </div>
  );
}
