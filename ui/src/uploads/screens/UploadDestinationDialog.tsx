// The upload destination chosen in a form (client, booking, gallery, type), kept under
// "upload_selection_state", and an upload of picked files into it.
import { useEffect, useState } from "react";
import { Dialog } from "../../components/Dialog";
import { listClientBookings, listClients } from "../../service/endpoints/clients";
import { readPermissions } from "../../service/endpoints/bookings";
import { listCollections } from "../../service/endpoints/galleries";
import { storeKeys } from "../../service/keys";
import { storeGet, storeSet } from "../../service/store";
import { useToast } from "../../lib/toast";
import { collectUploadPaths, openFilesDialog } from "../../host/uploadCommands";
import type { PickedFile, UploadType } from "../types";
import { useUploadManager } from "../useUploadManager";
import { ConfirmUpload, confirmationSkipped } from "./ConfirmUpload";
import { EMPTY_SELECTION, formDestination, readSelection, reconcile, type FormLists, type SelectionState } from "./destinationState";
import { UPLOAD_TYPES } from "./uploadTypes";
import { watermarkChoice } from "./useWatermarkChoice";

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

function useLists(state: SelectionState): FormLists {
  const [lists, setLists] = useState<FormLists>({});
  useEffect(() => {
    void listClients().then(
      (cs) => setLists((l) => ({ ...l, clients: cs.map((c) => ({ id: c._id, name: c.name ?? "" })) })),
      () => {},
    );
  }, []);
  const client = state.selectedClient;
  useEffect(() => {
    setLists((l) => ({ ...l, bookings: undefined }));
    if (!client) return;
    void listClientBookings(client).then(
      (bs) =>
        setLists((l) => ({
          ...l,
          bookings: bs.map((b) => ({
            id: b.id,
            name: b.title ?? b.eventTitle ?? "Booking",
            clientId: client,
            clientName: b.clientName,
            ...(b.isShared ? { shared: readPermissions(b.access?.permissions) } : {}),
          })),
        })),
      () => {},
    );
  }, [client]);
  const booking = state.selectedBooking;
  useEffect(() => {
    setLists((l) => ({ ...l, galleries: undefined }));
    if (!booking) return;
    void listCollections(booking).then(
      (gs) => setLists((l) => ({ ...l, galleries: gs.map((g) => ({ id: g.id, name: g.title ?? "Gallery" })) })),
      () => {},
    );
  }, [booking]);
  return lists;
}

export function UploadDestinationDialog({ open, onOpenChange, studioName }: { open: boolean; onOpenChange: (o: boolean) => void; studioName: string }) {
  const toast = useToast();
  const upload = useUploadManager();
  const [state, setState] = useState<SelectionState>(EMPTY_SELECTION);
  const [picked, setPicked] = useState<PickedFile[] | null>(null);
  const lists = useLists(state);
  useEffect(() => {
    void storeGet(storeKeys.uploadSelectionState).then(
      (raw) => setState(readSelection(raw)),
      () => {},
    );
  }, []);
  const change = (next: SelectionState) => {
    setState(next);
    storeSet(storeKeys.uploadSelectionState, next).catch((e: unknown) => console.warn("[uploads] storing the destination failed:", e));
  };
  const fixed = reconcile(state, lists);
  useEffect(() => {
    if (JSON.stringify(fixed) !== JSON.stringify(state)) change(fixed);
  });

  const start = async (files: PickedFile[]) => {
    setPicked(null);
    const destination = formDestination(fixed, lists);
    if ("error" in destination) return toast(destination.error, "error");
    onOpenChange(false);
    try {
      await upload.startUpload({ ...destination, filePaths: files, studioName, watermarkEnabled: await watermarkChoice(), showPelgoLogo: false });
    } catch (e) {
      toast(message(e), "error");
    }
  };
  const choose = async () => {
    const destination = formDestination(fixed, lists);
    if ("error" in destination) return toast(destination.error, "error");
    try {
      const paths = await openFilesDialog();
      if (!paths?.length) return;
      const files = await collectUploadPaths(paths);
      if (files.length === 0) return toast("No supported photos or videos found", "error");
      if (await confirmationSkipped()) await start(files);
      else setPicked(files);
    } catch (e) {
      toast(message(e), "error");
    }
  };

  const select = (label: string, value: string | null, options: readonly { id: string; name: string }[] | undefined, set: (v: string | null) => void) => (
    <label className="field">
      <span>{label}</span>
      <select value={value ?? ""} onChange={(e) => set(e.target.value || null)}>
        <option value="">—</option>
        {(options ?? []).map((o) => (
          <option key={o.id} value={o.id}>
            {o.name}
          </option>
        ))}
      </select>
    </label>
  );
  return (
    <>
      <Dialog open={open} onOpenChange={onOpenChange} title="Upload to a gallery">
        {select("Client", fixed.selectedClient, lists.clients, (v) => change({ ...fixed, selectedClient: v, manualClientName: "" }))}
        {!fixed.selectedClient && (
          <label className="field">
            <span>Or a new client's name</span>
            <input value={fixed.manualClientName} onChange={(e) => change({ ...fixed, manualClientName: e.target.value })} />
          </label>
        )}
        {select("Booking", fixed.selectedBooking, lists.bookings, (v) => change({ ...fixed, selectedBooking: v, selectedEventId: null }))}
        {select("Gallery", fixed.selectedEventId, lists.galleries, (v) => change({ ...fixed, selectedEventId: v }))}
        {!fixed.selectedEventId && (
          <label className="field">
            <span>Or a new gallery's name</span>
            <input value={fixed.manualEventName} onChange={(e) => change({ ...fixed, manualEventName: e.target.value })} />
          </label>
        )}
        <label className="field">
          <span>Upload type</span>
          <select value={fixed.uploadType} onChange={(e) => change({ ...fixed, uploadType: e.target.value as UploadType })}>
            {(Object.keys(UPLOAD_TYPES) as UploadType[]).map((t) => (
              <option key={t} value={t}>
                {UPLOAD_TYPES[t].label}
              </option>
            ))}
          </select>
        </label>
        <div className="dialog-actions">
          <button type="button" className="btn primary" onClick={() => void choose()}>
            Choose files
          </button>
        </div>
      </Dialog>
      {picked && <ConfirmUpload files={picked} onCancel={() => setPicked(null)} onUpload={() => void start(picked)} />}
    </>
  );
}
