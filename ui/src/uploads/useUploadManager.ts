// The upload manager of the main window as a React hook. State reaches the screen at most
// once per animation frame, however many progress events arrive.
import { useEffect, useMemo, useSyncExternalStore } from "react";
import { afterFirstPaint } from "../lib/firstPaint";
import { UploadManager, type UploadManagerState } from "./UploadManager";
import type { UploadRequest } from "./session";

let shared: UploadManager | null = null;

/** One manager per window, created on first use; it outlives the screens that show it. */
export function windowUploadManager(): UploadManager {
  shared ??= new UploadManager();
  return shared;
}

export interface UploadManagerApi extends UploadManagerState {
  startUpload(request: UploadRequest): Promise<void>;
  retryFailed(): Promise<void>;
  retryFile(id: string): Promise<void>;
  removeFile(id: string): Promise<void>;
  clearQueue(): Promise<void>;
  dismiss(): Promise<void>;
}

export function useUploadManager(manager: UploadManager = windowUploadManager()): UploadManagerApi {
  useEffect(() => {
    void afterFirstPaint().then(() => manager.init());
  }, [manager]);
  const state = useSyncExternalStore(manager.subscribe, manager.getSnapshot);
  return useMemo(
    () => ({
      ...state,
      startUpload: (r: UploadRequest) => manager.startUpload(r),
      retryFailed: () => manager.retryFailed(),
      retryFile: (id: string) => manager.retryFile(id),
      removeFile: (id: string) => manager.removeFile(id),
      clearQueue: () => manager.clearQueue(),
      dismiss: () => manager.dismiss(),
    }),
    [state, manager],
  );
}
