// Whether finals going to a gallery are first checked against the client's picks, and how.
import type { Gallery } from "../../service/endpoints/galleries";
import { clientHasPicked, hasFinals, pickTest } from "../../service/galleryPicks";
import { fileKind } from "../../lib/fileKinds";
import { comparableName } from "../fileTypes";
import type { PickedFile } from "../types";

/** The client's picked names, compared by base name. */
function pickedNames(g: Gallery): Set<string> {
  const picked = pickTest(g);
  const marked = (g.files ?? []).filter(picked).map((f) => comparableName(f.file_name));
  const submitted = (g.selection_by_email ?? []).flatMap((p) => p.selected_file_names ?? []).map(comparableName);
  return new Set([...marked, ...submitted]);
}

export interface ReviewGroups {
  matched: PickedFile[];
  extras: PickedFile[];
}

/** The photos of the pick split by the client's picks; null when the upload goes on without a review. */
export function deliveryReview(g: Gallery, files: readonly PickedFile[]): ReviewGroups | null {
  const photos = files.filter((f) => fileKind(f.name) !== "video");
  if (photos.length === 0 || !clientHasPicked(g)) return null;
  const names = pickedNames(g);
  const matched = photos.filter((f) => names.has(comparableName(f.name)));
  const extras = photos.filter((f) => !names.has(comparableName(f.name)));
  if (hasFinals(g) && names.size > 0 && extras.length === 0) return null;
  return { matched, extras };
}
