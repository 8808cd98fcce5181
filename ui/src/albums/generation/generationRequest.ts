// The body of "/generate" for a setup and a selection.
import type { GenerationRequest } from "../../service/endpoints/albums";
import type { AlbumSetup } from "../session/types";
import { albumSize, DEFAULT_OPENING_SPREADS } from "../setup/setupRules";

export function generationRequest(setup: AlbumSetup, selectedPhotoIds: string[]): GenerationRequest {
  return {
    selected_photo_ids: selectedPhotoIds,
    max_pages: setup.maxPages,
    album_size: albumSize(setup),
    options: {
      prefer_spreads: true,
      include_cover: true,
      style: setup.style || "classic",
      ...(setup.storyRecipe === "itinerary" ? { story_recipe: "itinerary", opening_spreads: setup.openingSpreads ?? DEFAULT_OPENING_SPREADS } : {}),
    },
    ...(setup.photoCount !== undefined ? { photo_count: setup.photoCount } : {}),
    wait_for_analysis: false,
  };
}
