// An album known only from its saved result (an old draft, the service's draft) as picker photos and a setup.
import type { GeneratedAlbum, PickerPhoto } from "../../service/endpoints/albums";
import { setupFromSavedAlbum } from "../setup/setupRules";
import type { AlbumSetup } from "../session/types";

/** The result's photos as picker photos, analysed, of the edited type. */
export function pickerPhotosOf(result: GeneratedAlbum): PickerPhoto[] {
  return result.photos.map(({ id, file_name, ...traits }) => ({
    ...traits,
    photo_id: id,
    file_name: file_name ?? "",
    file_type: "edited",
    analysis_status: "ready",
  }));
}

export function setupOf(result: GeneratedAlbum): AlbumSetup {
  return setupFromSavedAlbum(result.album.album_size, result.album.page_budget?.max_pages);
}
