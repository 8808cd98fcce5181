// The designer's "Music" control: what the client gallery plays, adding or changing it through
// the music dialog, and removing it.
import { useState } from "react";
import { cacheKeys, dataCache } from "../../service/cache";
import { runMutation, useMutation } from "../../service/data/useMutation";
import { serviceMessage } from "../../service/errors";
import { updateGalleryDesign, type Gallery } from "../../service/endpoints/galleries";
import { useToast } from "../../lib/toast";
import type { MusicChoice } from "./musicChoice";
import { MusicDialog } from "./MusicDialog";
import { saveGalleryMusic, UPLOAD_FAILED } from "./saveGalleryMusic";

const TARGET = "gallery";

export function GalleryMusic({ gallery }: { gallery: Gallery }) {
  const toast = useToast();
  const mutate = useMutation();
  const [open, setOpen] = useState(false);
  const key = cacheKeys.galleryDetail(gallery._id);

  const save = async (choice: MusicChoice) => {
    const r = await runMutation({ send: () => saveGalleryMusic(gallery._id, choice), invalidate: () => dataCache.invalidate(key), failure: "" }, () => {});
    if (r.ok) toast(`Music added to ${TARGET}`, "success");
    else toast(r.error instanceof Error && r.error.message === UPLOAD_FAILED ? UPLOAD_FAILED : (serviceMessage(r.error) ?? "Could not add track"), "error");
    return r.ok;
  };

  const remove = () =>
    void mutate<Gallery, unknown>({
      key,
      optimistic: (g) => ({ ...(g ?? gallery), music_source: null, music_storage_key: null, music_url: null, music_track_name: null }),
      send: () => updateGalleryDesign(gallery._id, { music_source: null }),
      failure: "Failed to remove music",
    });

  return (
    <fieldset className="designer-music">
      <legend>Music</legend>
      <span className="muted small">Plays in the client gallery</span>
      {gallery.music_source ? (
        <>
          <span data-testid="gallery-music-track">
            <strong>{gallery.music_track_name || "Untitled track"}</strong>
            <span className="muted small"> · {gallery.music_source === "link" ? "Linked track" : "Uploaded track"}</span>
          </span>
          <div className="row">
            <button type="button" className="btn ghost small" onClick={() => setOpen(true)}>
              Change music
            </button>
            <button type="button" className="btn ghost small" onClick={remove}>
              Remove
            </button>
          </div>
        </>
      ) : (
        <div className="row">
          <button type="button" className="btn ghost small" onClick={() => setOpen(true)}>
            Add gallery music
          </button>
        </div>
      )}
      <MusicDialog
        open={open}
        onOpenChange={setOpen}
        galleryId={gallery._id}
        title="Add gallery music"
        intro="Play a track in the background while clients browse their gallery."
        target={TARGET}
        onSave={save}
      />
    </fieldset>
  );
}
