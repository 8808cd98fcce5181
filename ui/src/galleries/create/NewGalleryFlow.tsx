// "New gallery": choose a client, one of the client's bookings, then a collection of it (or
// name a new one); or make a standalone gallery. In another studio's workspace the flow starts
// from that studio's bookings.
import { useState } from "react";
import { Dialog } from "../../components/Dialog";
import { TextField } from "../../components/Form";
import { LoadingState } from "../../components/states";
import { cacheKeys } from "../../service/cache";
import { useServiceData } from "../../service/data/useServiceData";
import type { Booking } from "../../service/endpoints/bookings";
import { listClientBookings, listClients, type Client } from "../../service/endpoints/clients";
import { listCollections } from "../../service/endpoints/galleries";
import { listMembershipBookings } from "../../service/endpoints/team";
import { useToast } from "../../lib/toast";
import { PickList, type PickItem } from "./PickList";
import { useCreateGallery, type TargetBooking } from "./useCreateGallery";

type Step =
  | { kind: "studio-booking" }
  | { kind: "client" }
  | { kind: "booking"; client: Client }
  | { kind: "collection"; booking: TargetBooking; back: Step }
  | { kind: "standalone"; client: Client | null; back: Step };

/** The first 100 of another studio's bookings are offered. */
const STUDIO_BOOKINGS = 100;

const bookingLabel = (b: Booking) => b.title?.trim() || b.eventTitle?.trim() || b.clientName?.trim() || "Untitled booking";
const bookingItem = (b: Booking): PickItem => ({
  id: b.id,
  label: bookingLabel(b),
  detail: [b.clientName, b.eventDate?.slice(0, 10)].filter(Boolean).join(" · "),
});
const target = (b: Booking, clientName?: string): TargetBooking => ({
  id: b.id,
  name: bookingLabel(b),
  code: b.bookingCode,
  clientName: clientName ?? b.clientName,
});

export interface NewGalleryFlowProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** "own" or a membership id. */
  workspace: string;
  /** Opens a gallery: the one created, or an existing collection chosen. */
  onOpenGallery: (galleryId: string) => void;
}

export function NewGalleryFlow({ open, onOpenChange, workspace, onOpenGallery }: NewGalleryFlowProps) {
  const first: Step = workspace === "own" ? { kind: "client" } : { kind: "studio-booking" };
  const [step, setStep] = useState<Step>(first);
  const close = (o: boolean) => {
    if (!o) setStep(first);
    onOpenChange(o);
  };
  const finish = (galleryId: string) => {
    close(false);
    onOpenGallery(galleryId);
  };
  return (
    <Dialog open={open} onOpenChange={close} title="New gallery" description={describe(step)}>
      {step.kind === "studio-booking" && (
        <StudioBookings membership={workspace} onPick={(b) => setStep({ kind: "collection", booking: target(b), back: step })} />
      )}
      {step.kind === "client" && (
        <Clients onPick={(c) => setStep({ kind: "booking", client: c })} onStandalone={() => setStep({ kind: "standalone", client: null, back: step })} />
      )}
      {step.kind === "booking" && (
        <ClientBookings
          client={step.client}
          onPick={(b) => setStep({ kind: "collection", booking: target(b, step.client.name), back: step })}
          onStandalone={() => setStep({ kind: "standalone", client: step.client, back: step })}
          onBack={() => setStep(first)}
        />
      )}
      {step.kind === "collection" && <Collections workspace={workspace} booking={step.booking} onDone={finish} onBack={() => setStep(step.back)} />}
      {step.kind === "standalone" && <Standalone workspace={workspace} client={step.client} onDone={finish} onBack={() => setStep(step.back)} />}
    </Dialog>
  );
}

function describe(step: Step): string {
  switch (step.kind) {
    case "studio-booking":
      return "Pick the studio booking this gallery belongs to";
    case "client":
      return "Choose a client";
    case "booking":
      return `Choose one of ${step.client.name?.trim() || "the client"}'s bookings`;
    case "collection":
      return `Choose a collection of ${step.booking.name ?? "the booking"}, or name a new one`;
    case "standalone":
      return step.client ? `A gallery for ${step.client.name?.trim() || "the client"} without a booking` : "A gallery without a booking";
  }
}

function Clients({ onPick, onStandalone }: { onPick: (c: Client) => void; onStandalone: () => void }) {
  const clients = useServiceData(cacheKeys.clientsList(), () => listClients());
  const items = clients.data?.map((c) => ({ id: c._id, label: c.name?.trim() || c.email || "Unnamed client", detail: c.email }));
  return (
    <>
      <PickList
        label="Clients"
        items={items}
        loading={clients.loading}
        error={clients.error}
        failure="Could not load clients"
        empty="No clients yet"
        onRetry={clients.reload}
        onPick={(id) => {
          const c = clients.data?.find((x) => x._id === id);
          if (c) onPick(c);
        }}
      />
      <div className="dialog-actions">
        <button type="button" className="btn ghost" onClick={onStandalone}>
          Standalone gallery
        </button>
      </div>
    </>
  );
}

function ClientBookings({
  client,
  onPick,
  onStandalone,
  onBack,
}: {
  client: Client;
  onPick: (b: Booking) => void;
  onStandalone: () => void;
  onBack: () => void;
}) {
  const bookings = useServiceData(cacheKeys.clientBookings(client._id), () => listClientBookings(client._id));
  return (
    <>
      <PickList
        label="Bookings"
        items={bookings.data?.map(bookingItem)}
        loading={bookings.loading}
        error={bookings.error}
        failure="Could not load bookings"
        empty="This client has no bookings yet."
        onRetry={bookings.reload}
        onPick={(id) => {
          const b = bookings.data?.find((x) => x.id === id);
          if (b) onPick(b);
        }}
      />
      <div className="dialog-actions">
        <button type="button" className="btn ghost" onClick={onBack}>
          Back
        </button>
        <button type="button" className="btn ghost" onClick={onStandalone}>
          Standalone gallery
        </button>
      </div>
    </>
  );
}

function StudioBookings({ membership, onPick }: { membership: string; onPick: (b: Booking) => void }) {
  const bookings = useServiceData(cacheKeys.membershipBookings(membership), () => listMembershipBookings(membership, { limit: STUDIO_BOOKINGS }));
  return (
    <PickList
      label="Studio bookings"
      items={bookings.data?.map(bookingItem)}
      loading={bookings.loading}
      error={bookings.error}
      failure="Could not load the studio's bookings"
      empty="No bookings here you can add galleries to."
      onRetry={bookings.reload}
      onPick={(id) => {
        const b = bookings.data?.find((x) => x.id === id);
        if (b) onPick(b);
      }}
    />
  );
}

function Collections({
  workspace,
  booking,
  onDone,
  onBack,
}: {
  workspace: string;
  booking: TargetBooking;
  onDone: (galleryId: string) => void;
  onBack: () => void;
}) {
  const toast = useToast();
  const create = useCreateGallery(workspace);
  const collections = useServiceData(cacheKeys.galleryCollections(booking.id), () => listCollections(booking.id));
  const [chosen, setChosen] = useState<string | null>(null);
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const openChosen = () => {
    if (chosen === null) return toast("Select a gallery", "error");
    const c = collections.data?.find((x) => x.id === chosen);
    if (!c?.id) return toast("Could not open gallery", "error");
    onDone(c.id);
  };
  const make = async () => {
    setBusy(true);
    const made = await create.inBooking(booking, { title: name });
    setBusy(false);
    if (made) onDone(made.id);
  };
  const list = collections.data ?? [];
  return (
    <>
      {collections.loading ? (
        <LoadingState />
      ) : collections.error && !collections.data ? (
        <p className="field-error">Could not load the booking's collections</p>
      ) : list.length > 0 ? (
        <fieldset className="pick-list">
          <legend>Collections</legend>
          {list.map((c) => (
            <label key={c.id} className="pick-item">
              <input type="radio" name="collection" checked={chosen === c.id} onChange={() => setChosen(c.id)} />
              <span>{c.title?.trim() || "Untitled gallery"}</span>
            </label>
          ))}
          <button type="button" className="btn ghost small" onClick={openChosen}>
            Open gallery
          </button>
        </fieldset>
      ) : null}
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void make();
        }}
      >
        <TextField label="New collection" placeholder="Collection name" value={name} onChange={setName} />
        <div className="dialog-actions">
          <button type="button" className="btn ghost" onClick={onBack}>
            Back
          </button>
          <button type="submit" className="btn primary" disabled={busy}>
            Create collection
          </button>
        </div>
      </form>
    </>
  );
}

function Standalone({
  workspace,
  client,
  onDone,
  onBack,
}: {
  workspace: string;
  client: Client | null;
  onDone: (galleryId: string) => void;
  onBack: () => void;
}) {
  const create = useCreateGallery(workspace);
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const make = async () => {
    setBusy(true);
    const made = await create.standalone(name, client ? { id: client._id, name: client.name } : null);
    setBusy(false);
    if (made) onDone(made.id);
  };
  return (
    <form
      onSubmit={(e) => {
        e.preventDefault();
        void make();
      }}
    >
      <TextField label="Gallery name" placeholder="Gallery name" value={name} onChange={setName} autoFocus />
      <div className="dialog-actions">
        <button type="button" className="btn ghost" onClick={onBack}>
          Back
        </button>
        <button type="submit" className="btn primary" disabled={busy}>
          Create gallery
        </button>
      </div>
    </form>
  );
}
