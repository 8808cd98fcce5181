// How a saved version is named in the album history.
import type { AlbumVersion } from "../../service/endpoints/albums";

const BY_REASON: Record<string, string> = {
  before_regenerate: "Before regenerate",
  before_restore: "Before restoring a version",
};

export function versionName(v: Pick<AlbumVersion, "label" | "reason">): string {
  const label = v.label?.trim();
  if (label) return label;
  return (v.reason && BY_REASON[v.reason]) || "Saved version";
}
