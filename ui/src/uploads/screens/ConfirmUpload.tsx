// "Confirm Upload": the count and size of the pick, with "Don't ask again".
import { useState } from "react";
import { Dialog } from "../../components/Dialog";
import { s } from "../../lib/plural";
import { storeKeys } from "../../service/keys";
import { storeGet, storeSet } from "../../service/store";
import type { PickedFile } from "../types";
import { sizeText } from "./uploadTypes";

export const confirmText = (files: readonly PickedFile[]) => {
  const n = files.length;
  return `Upload ${n} file${s(n)} totalling ${sizeText(files.reduce((t, f) => t + f.size, 0))}?`;
};

/** Whether the user asked not to be asked again. */
export async function confirmationSkipped(): Promise<boolean> {
  try {
    return (await storeGet(storeKeys.skipUploadConfirm)) === true;
  } catch {
    return false;
  }
}

export function ConfirmUpload({ files, onUpload, onCancel }: { files: readonly PickedFile[]; onUpload: () => void; onCancel: () => void }) {
  const [skip, setSkip] = useState(false);
  const upload = () => {
    if (skip) storeSet(storeKeys.skipUploadConfirm, true).catch((e: unknown) => console.warn("[uploads] storing the confirmation choice failed:", e));
    onUpload();
  };
  return (
    <Dialog open onOpenChange={(o) => !o && onCancel()} title="Confirm Upload" description={confirmText(files)}>
      <label className="check-row">
        <input type="checkbox" checked={skip} onChange={(e) => setSkip(e.target.checked)} />
        Don't ask again
      </label>
      <div className="dialog-actions">
        <button type="button" className="btn ghost" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="btn primary" onClick={upload}>
          Upload
        </button>
      </div>
    </Dialog>
  );
}
