// The opened gallery: its collections beside it, the header with its actions, and the grid.
import { useCallback, useMemo, useState } from "react";
import { Confirm, Dialog } from "../../components/Dialog";
import { TextField } from "../../components/Form";
import { Menu } from "../../components/Menu";
import { EmptyState, ErrorState, LoadingState } from "../../components/states";
import type { Gallery, GalleryFile } from "../../service/endpoints/galleries";
import { localKeys } from "../../service/keys";
import { localGet, localSet } from "../../service/store";
import { s } from "../../lib/plural";
import { useToast } from "../../lib/toast";
import { statusLabel } from "../types";
import { GalleryDesigner } from "../design/GalleryDesigner";
import { useGalleryDownloads } from "../downloads/useGalleryDownloads";
import { isVideo } from "../../service/galleryImages";
import { BookingPicker, type BookingChoice } from "./BookingPicker";
import { CollectionsList } from "./CollectionsList";
import { GalleryGrid } from "./GalleryGrid";
import { GallerySettingsPane } from "./GallerySettingsPane";
import { GalleryToolbar, SelectionBar } from "./GalleryToolbar";
import { filterMedia, orderFiles, readGridOrder, type GridOrder, type MediaFilter } from "./gridOrder";
import { moreActions } from "./moreActions";
import { NewCollectionDialog } from "./NewCollectionDialog";
import { PaymentLock } from "./PaymentLock";
import { baseName, pickTest } from "../../service/galleryPicks";
import { shownView, viewFiles, viewsOf, type GridView } from "./gridViews";
import { summaryLine } from "./summary";
import { useGallery } from "./useGallery";
import { canRemove, useGalleryActions } from "./useGalleryActions";
import { useShareActions } from "./useShareActions";
import { ActivityPanel } from "../proofing/ActivityPanel";
import { notesCount } from "../proofing/activity";
import { FilePreview, type PreviewRequest } from "../proofing/FilePreview";
import { NotesPanel } from "../proofing/NotesPanel";
import { useProofingActions } from "../proofing/useProofingActions";
import "../proofing/proofing.css";
import { GalleryUploads } from "../../uploads/screens/GalleryUploads";
import type { UploadAccess } from "../../uploads/screens/uploadTypes";

export interface GalleryPageProps {
  galleryId: string;
  /** "own" or the membership the gallery is opened in. */
  workspace: string;
  /** Shown on a cover made from this gallery. */
  studioName: string;
  canDelete: boolean;
  formatMoney: (amount: number) => string;
  onClose: () => void;
  onOpenGallery: (id: string) => void;
  onViewBooking?: (bookingId: string) => void;
  onCreatePhotobook?: (bookingId: string) => void;
  /** Files can be dropped or picked into the gallery with these rights. */
  uploadAccess?: UploadAccess;
  /** A panel to open at once, as a notification asks. */
  panel?: "activity" | "notes";
  /** A file the notification names: singled out and shown large. */
  highlightFile?: string;
}

type Open =
  | { kind: "none" }
  | { kind: "remove"; files: GalleryFile[] }
  | { kind: "delete" }
  | { kind: "unpublish" }
  | { kind: "pick-booking" }
  | { kind: "move"; target: BookingChoice }
  | { kind: "rename" }
  | { kind: "settings" }
  | { kind: "designer" }
  | { kind: "new-collection" }
  | { kind: "activity" }
  | { kind: "notes" };

const NONE: Open = { kind: "none" };

function removeMessage(files: readonly GalleryFile[]): { title: string; message: string } {
  if (files.length === 1)
    return { title: "Remove File?", message: `Remove "${files[0]?.file_name ?? ""}" from this gallery? It will be deleted from storage.` };
  const n = files.length;
  return { title: "Remove photos?", message: `Remove ${n} photo${s(n)} from this gallery? They will be deleted from storage. This cannot be undone.` };
}

function emptyText(view: GridView, media: MediaFilter): string {
  if (media !== "all") return `No ${media} in this view`;
  if (view === "edited") return "No edits yet";
  return "No photos in this gallery";
}

/** Whether the booking is open to the client: the service's word, else what its status implies. */
const isPublished = (g: Gallery) => g.published ?? (g.selection_status === "pending" || g.selection_status === "ready" || g.selection_status === "delivered");

export function GalleryPage(props: GalleryPageProps) {
  const { detail, collections } = useGallery(props.galleryId);
  const gallery = detail.data;
  if (!gallery) {
    if (detail.error) return <ErrorState error={detail.error} onRetry={detail.reload} />;
    return <LoadingState />;
  }
  return <GalleryContent {...props} gallery={gallery} collections={collections.data ?? []} />;
}

function GalleryContent({
  gallery,
  collections,
  workspace,
  studioName,
  canDelete,
  formatMoney,
  onClose,
  onOpenGallery,
  onViewBooking,
  onCreatePhotobook,
  uploadAccess,
  panel,
  highlightFile,
}: GalleryPageProps & {
  gallery: Gallery;
  collections: NonNullable<ReturnType<typeof useGallery>["collections"]["data"]>;
}) {
  const toast = useToast();
  const actions = useGalleryActions(gallery);
  const share = useShareActions(gallery);
  const [open, setOpen] = useState<Open>(panel ? { kind: panel } : NONE);
  const close = useCallback(() => setOpen(NONE), []);
  // Notes are about picks: a notification about them shows the picks, unless the gallery is delivered.
  const [wantedView, setWantedView] = useState<GridView | null>(panel === "notes" && gallery.selection_status !== "delivered" ? "selected" : null);
  const [preview, setPreview] = useState<PreviewRequest | null>(highlightFile ? { name: highlightFile } : null);
  const openFile = useCallback((name: string) => setPreview({ name }), []);
  const [order, setOrderState] = useState<GridOrder>(() => readGridOrder(localGet(localKeys.galleryGridOrder)));
  const [media, setMedia] = useState<MediaFilter>("all");
  const [selecting, setSelecting] = useState(false);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [publishing, setPublishing] = useState(false);
  const [newName, setNewName] = useState("");

  const name = gallery.event_title?.trim() || "Untitled gallery";
  const choice = useMemo(() => viewsOf(gallery), [gallery]);
  const view = shownView(choice, wantedView);
  const picked = useMemo(() => pickTest(gallery), [gallery]);
  const inView = useMemo(() => viewFiles(gallery, view), [gallery, view]);
  const hasVideos = useMemo(() => inView.some(isVideo), [inView]);
  const files = useMemo(() => orderFiles(filterMedia(inView, hasVideos ? media : "all"), order, picked), [inView, hasVideos, media, order, picked]);
  const collection = collections.find((c) => c.id === gallery._id);
  const removable = useCallback((f: GalleryFile) => canRemove(gallery, view === "edited", picked(f)), [gallery, view, picked]);

  const cellState = useCallback(
    (f: GalleryFile) => ({
      picked: view !== "edited" && picked(f),
      selected: selected.has(f.file_id),
      removable: removable(f),
      highlighted: highlightFile !== undefined && baseName(f.file_name) === baseName(highlightFile),
    }),
    [view, picked, selected, removable, highlightFile],
  );
  const toggle = useCallback((f: GalleryFile) => {
    setSelected((cur) => {
      const next = new Set(cur);
      if (!next.delete(f.file_id)) next.add(f.file_id);
      return next;
    });
  }, []);
  const askRemove = useCallback((f: GalleryFile) => setOpen({ kind: "remove", files: [f] }), []);
  const showLarge = useCallback((f: GalleryFile) => setPreview({ name: f.file_name, final: view === "edited" }), [view]);
  const proofing = useProofingActions(gallery, inView);
  const startSelecting = useCallback(() => setSelecting(true), []);
  const downloads = useGalleryDownloads(files, startSelecting);

  const setOrder = (o: GridOrder) => {
    setOrderState(o);
    localSet(localKeys.galleryGridOrder, o);
  };
  const endSelecting = () => {
    setSelecting(false);
    setSelected(new Set());
  };
  const deleteSelected = () => {
    const chosen = files.filter((f) => selected.has(f.file_id));
    if (chosen.some((f) => !removable(f))) return toast("Selected photos can't be removed", "error");
    setOpen({ kind: "remove", files: chosen });
  };
  const publish = async () => {
    setPublishing(true);
    await actions.publish();
    setPublishing(false);
  };
  const pickBooking = (target: BookingChoice) => {
    if (gallery.is_standalone || !gallery.booking_id) {
      close();
      void actions.moveTo(target);
    } else setOpen({ kind: "move", target });
  };

  const menu = moreActions({
    copyLink: share?.copyLink,
    openInBrowser: share?.openInBrowser,
    proofing: [...downloads.menu, ...proofing],
    activity: () => setOpen({ kind: "activity" }),
    notes: { count: notesCount(gallery), open: () => setOpen({ kind: "notes" }) },
    designer: () => setOpen({ kind: "designer" }),
    viewBooking: gallery.booking_id && onViewBooking && !gallery.is_standalone ? () => onViewBooking(gallery.booking_id ?? "") : undefined,
    rename: gallery.booking_id ? () => (setNewName(gallery.event_title ?? ""), setOpen({ kind: "rename" })) : undefined,
    remove: canDelete && gallery.booking_id ? () => setOpen({ kind: "delete" }) : undefined,
  });

  const removal = open.kind === "remove" ? removeMessage(open.files) : null;
  return (
    <div className="gallery-screen">
      <aside className="gallery-aside">
        <button type="button" className="btn ghost small back" onClick={onClose}>
          ← Galleries
        </button>
        <CollectionsList
          collections={collections}
          currentId={gallery._id}
          onOpen={onOpenGallery}
          onNew={gallery.booking_id && !gallery.is_standalone ? () => setOpen({ kind: "new-collection" }) : undefined}
          moveLabel={gallery.is_standalone || !gallery.booking_id ? "Attach booking" : "Change booking"}
          onMove={() => setOpen({ kind: "pick-booking" })}
        />
      </aside>
      <section className="gallery-main">
        <header className="gallery-head">
          <div className="gallery-title">
            <h1>{name}</h1>
            <span className={`status-pill status-${gallery.selection_status ?? "new"}`}>{statusLabel(gallery.selection_status ?? "new")}</span>
            <p className="muted" data-testid="gallery-summary">
              {summaryLine(gallery, view)}
            </p>
            {gallery.booking_name && <p className="muted small">{[gallery.booking_name, gallery.client_name].filter(Boolean).join(" · ")}</p>}
          </div>
          <div className="gallery-actions">
            {share && (
              <button type="button" className="btn ghost small" title="Open the gallery in your browser" onClick={share.openInBrowser}>
                See it like your client will
              </button>
            )}
            <button type="button" className="btn ghost small" onClick={() => setOpen({ kind: "settings" })}>
              Gallery settings
            </button>
            {gallery.booking_id && isPublished(gallery) && (
              <button type="button" className="btn ghost small" onClick={() => setOpen({ kind: "unpublish" })}>
                Unpublish
              </button>
            )}
            {gallery.booking_id && (
              <button type="button" className="btn primary small" disabled={publishing} onClick={() => void publish()}>
                {publishing ? "Publishing…" : "Publish"}
              </button>
            )}
            <Menu
              label="More actions"
              items={menu}
              trigger={
                <button type="button" className="btn ghost small" aria-label="More actions">
                  ⋯
                </button>
              }
            />
          </div>
        </header>
        <PaymentLock collection={collection} format={formatMoney} onChange={actions.setPaymentOverride} />
        {selecting ? (
          <SelectionBar
            count={selected.size}
            onSelectAll={() => setSelected(new Set(files.map((f) => f.file_id)))}
            onDeselect={() => setSelected(new Set())}
            onDelete={deleteSelected}
            onDone={endSelecting}
            onDownload={() => downloads.download(files.filter((f) => selected.has(f.file_id)))}
          />
        ) : (
          <GalleryToolbar
            views={choice.views}
            view={view}
            onView={setWantedView}
            order={order}
            onOrder={setOrder}
            media={media}
            onMedia={setMedia}
            hasVideos={hasVideos}
            onSelect={files.length > 0 ? () => setSelecting(true) : undefined}
          />
        )}
        {uploadAccess && (
          <GalleryUploads gallery={gallery} access={uploadAccess} studioName={studioName} formatMoney={formatMoney} empty={files.length === 0} />
        )}
        {files.length === 0 ? (
          <EmptyState title={emptyText(view, hasVideos ? media : "all")} />
        ) : (
          <GalleryGrid files={files} cellState={cellState} selecting={selecting} onToggle={toggle} onRemove={askRemove} onOpen={showLarge} />
        )}
        {share && (gallery.extra_files?.length ?? 0) > 0 && (
          <section className="extra-deliverables">
            <div>
              <strong>Extra deliverables</strong>
              <span className="muted small">Files sold separately from this gallery</span>
            </div>
            <button type="button" className="btn ghost small" onClick={share.copyExtraLink}>
              Copy link
            </button>
          </section>
        )}
      </section>

      {removal && open.kind === "remove" && (
        <Confirm
          open
          onOpenChange={(o) => !o && close()}
          title={removal.title}
          message={removal.message}
          confirmLabel="Remove"
          danger
          onConfirm={async () => {
            const ok = await actions.removeFiles(open.files);
            if (ok) endSelecting();
          }}
        />
      )}
      <Confirm
        open={open.kind === "delete"}
        onOpenChange={(o) => !o && close()}
        title="Delete Gallery?"
        danger
        confirmLabel="Delete"
        message={`Delete "${name}"? This will remove the gallery and its files. This cannot be undone.`}
        onConfirm={async () => {
          if (await actions.deleteGallery()) onClose();
        }}
      />
      <Confirm
        open={open.kind === "unpublish"}
        onOpenChange={(o) => !o && close()}
        title="Unpublish gallery?"
        confirmLabel="Unpublish"
        danger
        message="The client's gallery link will stop working immediately — they won't be able to view or download photos until you publish again."
        onConfirm={async () => void (await actions.unpublish())}
      />
      <BookingPicker open={open.kind === "pick-booking"} onOpenChange={(o) => !o && close()} currentBookingId={gallery.booking_id} onPick={pickBooking} />
      {open.kind === "move" && (
        <Confirm
          open
          onOpenChange={(o) => !o && close()}
          title="Change booking?"
          confirmLabel="Move"
          message={`Move this collection to "${open.target.name}"? It will leave "${gallery.booking_name ?? ""}" and be governed by the new booking's client and payment settings instead.`}
          onConfirm={async () => void (await actions.moveTo(open.target))}
        />
      )}
      <Dialog open={open.kind === "rename"} onOpenChange={(o) => !o && close()} title="Rename collection">
        <TextField label="Collection name" value={newName} onChange={setNewName} autoFocus />
        <div className="dialog-actions">
          <button
            type="button"
            className="btn primary"
            disabled={!newName.trim()}
            onClick={() => {
              close();
              void actions.rename(newName.trim());
            }}
          >
            Save
          </button>
        </div>
      </Dialog>
      <GallerySettingsPane
        open={open.kind === "settings"}
        onOpenChange={(o) => !o && close()}
        gallery={gallery}
        onCreatePhotobook={onCreatePhotobook && gallery.booking_id ? () => onCreatePhotobook(gallery.booking_id ?? "") : undefined}
      />
      <ActivityPanel gallery={gallery} open={open.kind === "activity"} onOpenChange={(o) => !o && close()} highlight={highlightFile} onOpenFile={openFile} />
      <NotesPanel gallery={gallery} open={open.kind === "notes"} onOpenChange={(o) => !o && close()} onOpenFile={openFile} />
      <FilePreview gallery={gallery} request={preview} onClose={() => setPreview(null)} />
      {open.kind === "designer" && <GalleryDesigner gallery={gallery} studioName={studioName} onClose={close} />}
      {gallery.booking_id && (
        <NewCollectionDialog
          open={open.kind === "new-collection"}
          onOpenChange={(o) => !o && close()}
          workspace={workspace}
          onCreated={onOpenGallery}
          booking={{ id: gallery.booking_id, name: gallery.booking_name ?? name, code: gallery.booking_code, clientName: gallery.client_name }}
        />
      )}
    </div>
  );
}
