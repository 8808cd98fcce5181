// The Photo Album section: your albums and every album of the studio, a new photobook's setup
// and photo picker, or the picker of the album its route names.
import { useCallback, useState } from "react";
import "./albums.css";
import { cacheKeys } from "../../service/cache";
import { useServiceData } from "../../service/data/useServiceData";
import { listBookingAlbums, type AlbumSize, type AlbumSummary } from "../../service/endpoints/albums";
import { section, type RouteTo } from "../../shell/navigation/routes";
import { useNavigation } from "../../shell/navigation/NavigationProvider";
import type { AlbumSetup } from "../session/types";
import { AlbumSetupStep, type SetupChoice } from "../setup/AlbumSetupStep";
import { defaultSetup, SIZE_PRESETS, setupFromSavedAlbum } from "../setup/setupRules";
import { takeSetupSeed, type SetupSeed } from "../setup/setupSeed";
import { AlbumList } from "./AlbumList";
import { AlbumPicker } from "./AlbumPicker";
import { YourAlbums } from "./YourAlbums";

/** A setup for an album known by its summary: its preset, else its size as a custom one. */
function setupForSize(size: AlbumSize | undefined): AlbumSetup {
  if (size && size.preset !== "custom" && SIZE_PRESETS.some((p) => p.id === size.preset)) return defaultSetup(size.preset);
  return size ? setupFromSavedAlbum(size, undefined) : defaultSetup();
}

function OpenAlbum({ bookingId, albumId, onDone }: { bookingId: string; albumId: string; onDone: () => void }) {
  const albums = useServiceData(cacheKeys.bookingAlbums(bookingId), () => listBookingAlbums(bookingId));
  if (albums.loading) return null;
  const summary = albums.data?.find((a) => a.album_id === albumId);
  return (
    <>
      <div className="toolbar">
        <h1>{summary?.source_label || "Photobook"}</h1>
        {summary && <span className="muted">{[summary.client_name, summary.booking_name].filter(Boolean).join(" · ")}</span>}
      </div>
      <AlbumPicker
        key={albumId}
        bookingId={bookingId}
        albumId={albumId}
        clientName={summary?.client_name}
        bookingTitle={summary?.booking_name}
        setup={setupForSize(summary?.album_size)}
        onDone={onDone}
      />
    </>
  );
}

type Wizard = { step: "setup"; seed: SetupSeed | null } | { step: "photos"; choice: SetupChoice };

export function AlbumsSection({ route }: { route: RouteTo<"album"> }) {
  const { navigate } = useNavigation();
  const open = useCallback((a: AlbumSummary) => navigate(section("album", { bookingId: a.booking_id, albumId: a.album_id })), [navigate]);
  const { albumId, bookingId } = route;
  const [wizard, setWizard] = useState<Wizard | null>(() => {
    const seed = takeSetupSeed();
    return seed ? { step: "setup", seed } : null;
  });
  const backToList = () => navigate(section("album"));

  if (wizard?.step === "setup") {
    return (
      <div className="albums" data-testid="section-album">
        <AlbumSetupStep
          bookingId={wizard.seed?.bookingId ?? bookingId}
          sourceEventIds={wizard.seed?.sourceEventIds}
          onReady={(choice) => setWizard({ step: "photos", choice })}
          onCancel={() => setWizard(null)}
        />
      </div>
    );
  }
  if (wizard?.step === "photos") {
    const { choice } = wizard;
    return (
      <div className="albums" data-testid="section-album">
        <button type="button" className="link" onClick={() => setWizard({ step: "setup", seed: { bookingId: choice.bookingId } })}>
          ← Setup
        </button>
        <div className="toolbar">
          <h1>{choice.bookingTitle || "New photobook"}</h1>
          {choice.clientName && <span className="muted">{choice.clientName}</span>}
        </div>
        <AlbumPicker key={choice.albumId} {...choice} onDone={() => setWizard(null)} />
      </div>
    );
  }
  return (
    <div className="albums" data-testid="section-album">
      {albumId && bookingId ? (
        <>
          <button type="button" className="link" onClick={backToList}>
            ← Albums
          </button>
          <OpenAlbum bookingId={bookingId} albumId={albumId} onDone={backToList} />
        </>
      ) : (
        <>
          <div className="toolbar">
            <h1>Photo Album</h1>
            <button type="button" className="btn primary" onClick={() => setWizard({ step: "setup", seed: bookingId ? { bookingId } : null })}>
              New photobook
            </button>
          </div>
          <YourAlbums />
          <h2>All albums</h2>
          <AlbumList bookingId={bookingId} onOpen={open} />
        </>
      )}
    </div>
  );
}
