// The Galleries section's opened gallery, wired to the window's navigation, workspace and money format.
import { useAuth } from "../../shell/auth/AuthProvider";
import { useMoney } from "../../shell/useMoney";
import { permission } from "../../shell/sections";
import { useNavigation } from "../../shell/navigation/NavigationProvider";
import { section } from "../../shell/navigation/routes";
import { OWN, useWorkspace } from "../../shell/workspace/WorkspaceProvider";
import type { GalleryScreenProps } from "../types";
import { GalleryPage } from "./GalleryPage";
import "./gallery.css";

export default function GalleryScreen({ galleryId, view, highlightFile }: GalleryScreenProps) {
  const { navigate } = useNavigation();
  const { active, activeMembership } = useWorkspace();
  const money = useMoney();
  const { user } = useAuth();
  const may = (camel: string, snake: string) => (activeMembership ? permission(activeMembership, camel, snake) : false);
  const uploadAccess = {
    own: active === OWN,
    canUploadSelection: may("canUploadSelection", "can_upload_selection"),
    canUploadEdited: may("canUploadEdited", "can_upload_edited"),
  };
  const studioName = user?.studioName?.trim() || user?.name?.trim() || "Studio";
  return (
    <GalleryPage
      key={`${galleryId}:${view ?? ""}:${highlightFile ?? ""}`}
      galleryId={galleryId}
      panel={view === "activity" || view === "notes" ? view : undefined}
      highlightFile={highlightFile}
      workspace={active}
      studioName={studioName}
      canDelete={active === OWN}
      formatMoney={money.format}
      uploadAccess={uploadAccess}
      onClose={() => navigate(section("selections"))}
      onOpenGallery={(id) => navigate(section("selections", { galleryId: id }))}
      onViewBooking={(bookingId) => navigate(section("collaboration", { bookingId }))}
      onCreatePhotobook={active === OWN ? (bookingId) => navigate(section("album", { bookingId })) : undefined}
    />
  );
}
