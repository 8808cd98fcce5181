// One record per photo the window knows: the picker's analysis fields, overridden by what the
// generation result says about the photo (file name, storage keys, judgements).
import type { GeneratedPhoto, PickerPhoto } from "../../service/endpoints/albums";

export type AlbumPhoto = Omit<PickerPhoto, "photo_id" | "file_type"> & { id: string; file_type?: string };

export function albumPhotoIndex(picker: readonly PickerPhoto[], generated: readonly GeneratedPhoto[]): Map<string, AlbumPhoto> {
  const out = new Map<string, AlbumPhoto>();
  for (const p of picker) {
    const { photo_id, ...rest } = p;
    out.set(photo_id, { ...rest, id: photo_id });
  }
  for (const g of generated) {
    const before = out.get(g.id);
    out.set(g.id, {
      ...before,
      ...g,
      file_name: g.file_name ?? before?.file_name ?? "",
      export_storage_key: g.export_storage_key ?? before?.export_storage_key ?? g.storage_key,
    });
  }
  return out;
}
