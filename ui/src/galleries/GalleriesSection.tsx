// The Galleries section: the list, or the gallery its route names.
import { Suspense, lazy, useCallback, useEffect, useState } from "react";
import { LoadingState } from "../components/states";
import { section, type RouteTo } from "../shell/navigation/routes";
import { useNavigation } from "../shell/navigation/NavigationProvider";
import { useWorkspace } from "../shell/workspace/WorkspaceProvider";
import { NewGalleryFlow } from "./create/NewGalleryFlow";
import { GalleryList, INITIAL_LIST_STATE, type ListState } from "./list/GalleryList";
import { markViewed } from "./list/viewed";
import { OWN } from "../shell/workspace/WorkspaceProvider";
import { useAuth } from "../shell/auth/AuthProvider";
import { UploadDestinationDialog } from "../uploads/screens/UploadDestinationDialog";

// The opened gallery (grid, designer, settings) is a chunk of its own: the list opens without it.
const GalleryScreen = lazy(() => import("./gallery/GalleryScreen"));

export function GalleriesSection({ route }: { route: RouteTo<"selections"> }) {
  const { active } = useWorkspace();
  const { navigate } = useNavigation();
  const [listState, setListState] = useState<ListState>(INITIAL_LIST_STATE);
  const [creating, setCreating] = useState(false);
  const [uploading, setUploading] = useState(false);
  const { user } = useAuth();
  const openGallery = useCallback((galleryId: string) => navigate(section("selections", { galleryId })), [navigate]);
  const { galleryId } = route;

  // However a gallery was opened (list, notification, new-gallery flow), it counts as viewed.
  useEffect(() => {
    if (galleryId) void markViewed([galleryId]);
  }, [galleryId]);

  return (
    <div className="galleries" data-testid="section-selections">
      {galleryId ? (
        <Suspense fallback={<LoadingState />}>
          <GalleryScreen galleryId={galleryId} view={route.view} highlightFile={route.highlightFile} />
        </Suspense>
      ) : (
        <GalleryList
          workspace={active}
          state={listState}
          onState={setListState}
          onOpen={openGallery}
          onNew={() => setCreating(true)}
          onUpload={active === OWN ? () => setUploading(true) : undefined}
        />
      )}
      {uploading && <UploadDestinationDialog open onOpenChange={setUploading} studioName={user?.studioName?.trim() || user?.name?.trim() || "Studio"} />}
      <NewGalleryFlow open={creating} onOpenChange={setCreating} workspace={active} onOpenGallery={openGallery} />
    </div>
  );
}
