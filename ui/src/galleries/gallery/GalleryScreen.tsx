// The Galleries section's opened gallery, wired to the window's navigation, workspace and money format.
import { useAuth } from "../../shell/auth/AuthProvider";
import { useMoney } from "../../shell/useMoney";
import { useNavigation } from "../../shell/navigation/NavigationProvider";
import { section } from "../../shell/navigation/routes";
import { OWN, useWorkspace } from "../../shell/workspace/WorkspaceProvider";
import type { GalleryScreenProps } from "../types";
import { GalleryPage } from "./GalleryPage";
import "./gallery.css";

export default function GalleryScreen({ galleryId }: GalleryScreenProps) {
  const { navigate } = useNavigation();
  const { active } = useWorkspace();
  const money = useMoney();
  const { user } = useAuth();
  const studioName = user?.studioName?.trim() || user?.name?.trim() || "Studio";
  return (
    <GalleryPage key={galleryId} galleryId={galleryId} workspace={active} studioName={studioName} canDelete={active === OWN} formatMoney={money.format}
      onClose={() => navigate(section("selections"))}
      onOpenGallery={(id) => navigate(section("selections", { galleryId: id }))}
      onViewBooking={(bookingId) => navigate(section("collaboration", { bookingId }))}
      onCreatePhotobook={active === OWN ? (bookingId) => navigate(section("album", { bookingId })) : undefined} />
  );
}
