// "New Collection": another gallery inside the same booking.
import { useState } from "react";
import { Dialog } from "../../components/Dialog";
import { TextField } from "../../components/Form";
import { useMutation } from "../../service/data/useMutation";
import { createCollection } from "../../service/endpoints/galleries";
import { useToast } from "../../lib/toast";
import { rememberCreated } from "../list/created";
import { invalidateGalleryLists } from "../../service/cache";

export function NewCollectionDialog({
  open,
  onOpenChange,
  booking,
  workspace,
  onCreated,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  booking: { id: string; name: string; code?: string; clientName?: string };
  workspace: string;
  onCreated: (galleryId: string) => void;
}) {
  const mutate = useMutation();
  const toast = useToast();
  const [title, setTitle] = useState("");
  const [date, setDate] = useState("");
  const [time, setTime] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const create = async () => {
    const name = title.trim();
    if (!name) return setError("Enter a collection name");
    setBusy(true);
    const r = await mutate({
      send: () => createCollection(booking.id, { title: name, ...(date ? { eventDate: date } : {}), ...(date && time ? { eventTime: time } : {}) }),
      invalidate: () => invalidateGalleryLists(booking.id),
      failure: "Failed to create gallery",
    });
    setBusy(false);
    if (!r.ok) return;
    if (!r.value.id) return toast("Gallery created but no id returned", "error");
    rememberCreated({
      id: r.value.id,
      name,
      bookingId: booking.id,
      bookingName: booking.name,
      bookingCode: booking.code,
      clientName: booking.clientName,
      workspace,
      createdAt: new Date().toISOString(),
    });
    toast(`"${name}" gallery created`, "success");
    setTitle("");
    onOpenChange(false);
    onCreated(r.value.id);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange} title="New Collection" description={`Add a collection to ${booking.name} gallery`}>
      <TextField label="Collection name" value={title} onChange={(v) => (setTitle(v), setError(null))} error={error} autoFocus />
      <TextField label="Date (optional)" type="date" value={date} onChange={setDate} />
      <TextField label="Start time (optional)" type="time" value={time} onChange={setTime} disabled={!date} />
      <div className="dialog-actions">
        <button type="button" className="btn primary" disabled={busy} onClick={() => void create()}>
          Create
        </button>
      </div>
    </Dialog>
  );
}
