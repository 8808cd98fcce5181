// The gallery's download actions: every file of the current view, or the selected ones.
import { useCallback, useMemo } from "react";
import type { MenuItem } from "../../components/Menu";
import type { GalleryFile } from "../../service/endpoints/galleries";
import { useDownloads } from "./DownloadsProvider";
import { downloadItemsOf } from "./galleryDownloads";

export function useGalleryDownloads(viewFiles: readonly GalleryFile[], onSelectFiles: () => void) {
  const { startDownload } = useDownloads();
  const download = useCallback(
    (files: readonly GalleryFile[]) => {
      const { items, skippedVideos } = downloadItemsOf(files);
      void startDownload(items, skippedVideos);
    },
    [startDownload],
  );
  const menu = useMemo<MenuItem[]>(
    () =>
      viewFiles.length === 0
        ? []
        : [
            { label: `Download all (${viewFiles.length})`, onSelect: () => download(viewFiles) },
            { label: "Select files…", onSelect: onSelectFiles },
          ],
    [viewFiles, download, onSelectFiles],
  );
  return { menu, download };
}
