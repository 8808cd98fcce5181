// Opening a notification: read, centre closed, and its target opened (or focused in the album editor).
import { useCallback } from "react";
import type { AppNotification } from "../../service/endpoints/notifications";
import { useNavigation } from "../navigation/NavigationProvider";
import { targetOf } from "../notifications/model";
import { useNotifications } from "../notifications/NotificationsProvider";
import { albumEditorOpen, focusAlbumInEditor } from "./albumEditor";

export function useOpenNotification(closeInbox: () => void): (n: AppNotification) => Promise<void> {
  const { navigate } = useNavigation();
  const { centre } = useNotifications();
  return useCallback(
    async (n: AppNotification) => {
      void centre.markRead(n.id);
      closeInbox();
      const { route, editorAlbum } = targetOf(n);
      if (editorAlbum && (await albumEditorOpen())) await focusAlbumInEditor(editorAlbum);
      else navigate(route);
    },
    [centre, closeInbox, navigate],
  );
}
