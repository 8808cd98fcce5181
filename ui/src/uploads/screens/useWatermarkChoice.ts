// The user's watermark choice for Review uploads, stored under "upload_watermark_enabled" (default on).
import { useCallback, useEffect, useState } from "react";
import { storeKeys } from "../../service/keys";
import { storeGet, storeSet } from "../../service/store";

export async function watermarkChoice(): Promise<boolean> {
  try {
    return (await storeGet(storeKeys.uploadWatermarkEnabled)) !== false;
  } catch {
    return true;
  }
}

export function useWatermarkChoice(): [boolean, (on: boolean) => void] {
  const [on, setOn] = useState(true);
  useEffect(() => {
    let live = true;
    void watermarkChoice().then((v) => live && setOn(v));
    return () => {
      live = false;
    };
  }, []);
  const change = useCallback((v: boolean) => {
    setOn(v);
    storeSet(storeKeys.uploadWatermarkEnabled, v).catch((e: unknown) => console.warn("[uploads] storing the watermark choice failed:", e));
  }, []);
  return [on, change];
}
