// An album size as people read it: "12×12″".
import type { AlbumSize } from "../../service/endpoints/albums";

export function albumSizeLabel(size: Partial<AlbumSize> | undefined): string {
  if (size?.width_in && size.height_in) return `${size.width_in}×${size.height_in}″`;
  if (size?.preset) return `${size.preset.replace(/x/g, "×")}″`;
  return "Album";
}
