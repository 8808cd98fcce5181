// The album editor window's body (read-only for now): the album drawn from its record with the
// shared templates, sharing, the client's feedback, saved versions, the itinerary, the review,
// and the watch over the service's quality pass after a fresh generation.
import { useCallback, useEffect, useMemo, useState } from "react";
import { windows } from "../../host";
import { MOD_PREFIX } from "../../lib/plural";
import { discardImprovement, type AlbumRecord } from "../../service/endpoints/albums";
import { useToast } from "../../lib/toast";
import { albumSizeLabel } from "../screens/sizeLabel";
import type { EditorDocument, EditorSession } from "../session";
import { AlbumCanvas, type CanvasView } from "./AlbumCanvas";
import { albumPhotoIndex } from "./albumPhotos";
import { FRONT_COVER_ID, shownSpreads } from "./albumSpreads";
import { openCommentCounts, openCount } from "./commentPlacement";
import { albumFacts, EditorHeader, type Panel } from "./EditorHeader";
import { FeedbackPanel } from "./FeedbackPanel";
import { GenerationReportBanner } from "./GenerationReportBanner";
import { generationReport, markReportSeen, reportSeen, type GenerationReport } from "./generationReport";
import { ItineraryPanel } from "./ItineraryPanel";
import { adoptImprovement, awaitsQualityPass } from "./qualityWatch";
import { DEFAULT_PAGE } from "./recordFrames";
import { ReviewDialog } from "./ReviewDialog";
import { reviewFindings } from "./reviewFindings";
import { Timeline } from "./Timeline";
import { saveDocument, useAlbumDocument } from "./useAlbumDocument";
import { useFocusRequests, type FocusRequest } from "./useFocusRequests";
import { useProofing } from "./useProofing";
import { usePublishing } from "./usePublishing";
import { useQualityWatch } from "./useQualityWatch";
import { VersionsPanel } from "./VersionsPanel";
import "./editor.css";

/** The report waits this long after a fresh generation opens. */
export const REPORT_DELAY_MS = 700;

/** The photos a record places, added to the selection it is shown with. */
function withPlaced(selected: readonly string[], album: AlbumRecord): string[] {
  const placed = shownSpreads(album).flatMap((s) => s.frames.flatMap((f) => (f.photoId ? [f.photoId] : [])));
  return [...new Set([...selected, ...placed])];
}

export function AlbumEditor({ session, document: initial }: { session: EditorSession; document: EditorDocument }) {
  const toast = useToast();
  const { bookingId } = session;
  const albumId = session.albumId ?? "";
  const { doc, replace, record, undo } = useAlbumDocument(session, initial);
  const fresh = session.initialCanvasView === "overview";
  const spreads = useMemo(() => shownSpreads(doc.album), [doc.album]);
  const photos = useMemo(() => albumPhotoIndex(session.pickerPhotos, doc.photos), [session.pickerPhotos, doc.photos]);
  const page = doc.album.album_size ?? DEFAULT_PAGE;
  const pageAspect = page.width_in / page.height_in;

  const [view, setView] = useState<CanvasView>(session.initialCanvasView);
  const [activeId, setActiveId] = useState<string | null>(() => session.focusTarget?.spreadKey ?? spreads[0]?.id ?? null);
  const [panel, setPanel] = useState<Panel | null>(session.focusTarget?.openFeedback ? "feedback" : null);
  const [reviewOpen, setReviewOpen] = useState(false);
  const [report, setReport] = useState<GenerationReport | null>(null);
  const [busy, setBusy] = useState(false);

  const proofing = useProofing(bookingId, albumId);
  const comments = useMemo(() => proofing.proofing?.comments ?? [], [proofing.proofing]);
  const openComments = useMemo(() => openCommentCounts(comments, spreads), [comments, spreads]);
  const sharing = usePublishing(bookingId, albumId, { album: doc.album, photos: doc.photos });

  const showSpread = useCallback((id: string) => {
    setActiveId(id);
    setView("edit");
  }, []);

  const focusRequest = useCallback(
    (r: FocusRequest) => {
      setView("edit");
      if (r.spreadKey) setActiveId(r.spreadKey === "cover" ? FRONT_COVER_ID : r.spreadKey);
      if (r.openFeedback) setPanel("feedback");
      proofing.refresh();
    },
    [proofing],
  );
  useFocusRequests(session.albumId, focusRequest);

  const persist = useCallback(
    async (next: EditorDocument) => {
      try {
        await saveDocument(session, next);
        return true;
      } catch (e) {
        console.error("[album-editor] save failed", e);
        return false;
      }
    },
    [session],
  );

  useQualityWatch({
    bookingId,
    albumId: session.albumId,
    generatedAt: doc.album.generated_at,
    enabled: fresh && awaitsQualityPass(doc.album),
    busy,
    onImproved: (step) => {
      // Nothing here can be edited, so nothing of the user's is in the way: the improvement replaces the album.
      const next = { ...doc, album: adoptImprovement(doc.album, step.album) };
      replace(next, false);
      toast("Layout refined with AI quality improvements", "success");
      void persist(next).then((saved) => {
        if (!saved) toast("Save failed", "error");
        else if (step.usedImproved) discardImprovement(bookingId, albumId).catch((e: unknown) => console.error("[album-editor] improvement not discarded", e));
      });
    },
    onFinal: (status) => record({ ...doc, album: { ...doc.album, quality_status: status, layout_final: true } }),
  });

  // The fresh-generation report, once per album shape.
  useEffect(() => {
    if (!fresh || busy) return;
    const t = setTimeout(() => {
      const r = generationReport(albumId, spreads, doc.album.page_budget?.max_pages, doc.selectedPhotoIds);
      if (r && !reportSeen(r.key)) {
        markReportSeen(r.key);
        setReport(r);
      }
    }, REPORT_DELAY_MS);
    return () => clearTimeout(t);
    // Only the album as it opened is reported on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [fresh, busy]);

  const doUndo = useCallback(async () => {
    const previous = undo();
    if (previous && !(await persist(previous))) toast("Save failed", "error");
  }, [undo, persist, toast]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && !e.shiftKey && e.key.toLowerCase() === "z" && !(e.target instanceof HTMLInputElement)) {
        e.preventDefault();
        void doUndo();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [doUndo]);

  /** The version's album with the current title; shown only once it is saved. */
  const restore = async (version: AlbumRecord, name: string) => {
    const album = { ...version, title: doc.album.title };
    const next = { ...doc, album, selectedPhotoIds: withPlaced(doc.selectedPhotoIds, album) };
    if (!(await persist(next))) return false;
    replace(next, true);
    toast(`Restored “${name}” — ${MOD_PREFIX}Z to undo`, "success");
    return true;
  };

  const findings = useMemo(
    () =>
      reviewOpen
        ? reviewFindings({
            spreads,
            photos,
            page,
            budget: doc.album.page_budget?.max_pages,
            selected: doc.selectedPhotoIds,
            approval: proofing.proofing?.approval?.status,
            openComments: openCount(comments),
          })
        : [],
    [reviewOpen, spreads, photos, page, doc, proofing.proofing, comments],
  );

  const placed = new Set(spreads.flatMap((s) => s.frames.flatMap((f) => (f.photoId ? [f.photoId] : []))));
  const unused = doc.selectedPhotoIds.filter((id) => !placed.has(id)).flatMap((id) => photos.get(id) ?? []);
  const inner = spreads.filter((s) => s.kind === "spread").length;

  return (
    <div className="album-editor" data-testid="album-editor">
      <EditorHeader
        title={doc.title}
        facts={albumFacts(session.clientName, albumSizeLabel(doc.album.album_size), inner)}
        approval={proofing.proofing?.approval?.status}
        openComments={openCount(comments)}
        view={view}
        onView={setView}
        panel={panel}
        onPanel={setPanel}
        sharing={sharing}
        onReview={() => setReviewOpen(true)}
        onClose={() => void windows.close()}
      />
      {report && <GenerationReportBanner report={report} unused={unused} onGoTo={showSpread} onDismiss={() => setReport(null)} />}
      <div className="album-editor-body">
        <main className="album-editor-canvas">
          <AlbumCanvas
            view={view}
            spreads={spreads}
            photos={photos}
            pageAspect={pageAspect}
            activeId={activeId}
            openComments={openComments}
            onSelect={setActiveId}
            onOpen={showSpread}
          />
        </main>
        {panel === "feedback" && (
          <FeedbackPanel
            bookingId={bookingId}
            albumId={albumId}
            proofing={proofing.proofing}
            error={proofing.error}
            spreads={spreads}
            photos={photos}
            onToggle={(c) => void proofing.setStatus(c)}
            onShow={showSpread}
            onClose={() => setPanel(null)}
          />
        )}
        {panel === "history" && (
          <VersionsPanel bookingId={bookingId} albumId={albumId} album={doc.album} onRestore={restore} onClose={() => setPanel(null)} onBusy={setBusy} />
        )}
        {panel === "itinerary" && (
          <ItineraryPanel bookingId={bookingId} albumId={albumId} selectedPhotoIds={doc.selectedPhotoIds} onClose={() => setPanel(null)} />
        )}
      </div>
      <Timeline
        spreads={spreads}
        photos={photos}
        pageAspect={pageAspect}
        activeId={view === "edit" ? activeId : null}
        openComments={openComments}
        onFocus={showSpread}
      />
      <ReviewDialog
        open={reviewOpen}
        onOpenChange={setReviewOpen}
        bookingId={bookingId}
        albumId={albumId}
        findings={findings}
        onShow={(id) => {
          setReviewOpen(false);
          showSpread(id);
        }}
      />
    </div>
  );
}
