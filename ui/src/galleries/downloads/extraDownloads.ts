// Downloading the files of an extra-deliverables invoice through the window's download host.
import { useCallback } from "react";
import { extraDeliverableDownloadUrls, type DeliveryFileUrl } from "../../service/endpoints/music";
import { useToast } from "../../lib/toast";
import { useDownloads } from "./DownloadsProvider";
import type { DownloadItem } from "../../host/downloads";

export const EXTRA_DOWNLOAD_FAILED = "Could not download files";

/** A file the service gives no name is saved as "file-{n}", counted from 1 in the service's order. */
export function extraDownloadItems(files: readonly DeliveryFileUrl[]): DownloadItem[] {
  return files.map((f, i) => ({ url: f.url, file_name: f.file_name?.trim() || `file-${i + 1}` }));
}

export function useExtraDeliverableDownload(bookingId: string): (invoiceId: string) => Promise<void> {
  const { startDownload } = useDownloads();
  const toast = useToast();
  return useCallback(
    async (invoiceId: string) => {
      let files: DeliveryFileUrl[];
      try {
        files = await extraDeliverableDownloadUrls(bookingId, invoiceId);
      } catch {
        return toast(EXTRA_DOWNLOAD_FAILED, "error");
      }
      await startDownload(extraDownloadItems(files));
    },
    [bookingId, startDownload, toast],
  );
}
