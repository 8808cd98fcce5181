// Changes of the gallery's design: each shows at once and is sent with its key alone; the
// answer's value replaces the shown one, a refusal brings the previous value back.
import { useCallback, useEffect, useRef } from "react";
import { cacheKeys, dataCache } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import { updateGalleryDesign, type Gallery, type GalleryDesign } from "../../service/endpoints/galleries";
import { DEFAULT_THEME, type ThemeColours } from "./designOptions";

export const DESIGN_FAILURE = "Failed to update gallery design";
/** Colour edits wait this long after the last change before they are sent. */
export const COLOUR_DELAY_MS = 400;

/** The cover date to send: none when it is the booking's own date (or cleared). */
export function coverDateToSend(value: string, bookingDate: string | null): string | null {
  const v = value.trim();
  return v === "" || v === bookingDate ? null : v;
}

export function coverDateLabel(coverDate: string | null | undefined, bookingDate: string | null): string {
  if (bookingDate) return coverDate ? "Custom date · clear to use the booking date" : "Using the booking date";
  return coverDate ? "Custom date · clear to hide the date" : "No date";
}

export function useDesign(gallery: Gallery) {
  const mutate = useMutation();
  const id = gallery._id;
  const key = cacheKeys.galleryDetail(id);
  const current = useCallback(() => dataCache.peek<Gallery>(key) ?? gallery, [key, gallery]);

  const change = useCallback(
    async (patch: GalleryDesign) => {
      const r = await mutate<Gallery, Gallery | null>({
        key,
        optimistic: (g) => ({ ...(g ?? gallery), ...patch }),
        send: () => updateGalleryDesign(id, patch),
        failure: DESIGN_FAILURE,
      });
      if (!r.ok || !r.value) return r.ok;
      const answer: Record<string, unknown> = { ...r.value };
      const fromAnswer = Object.fromEntries(
        Object.keys(patch)
          .filter((k) => answer[k] !== undefined)
          .map((k) => [k, answer[k]]),
      );
      if (Object.keys(fromAnswer).length > 0) dataCache.set(key, { ...current(), ...fromAnswer });
      return true;
    },
    [mutate, key, id, gallery, current],
  );

  const chooseTheme = useCallback((themeId: string) => change({ color_theme: current().color_theme === themeId ? null : themeId }), [change, current]);

  /** "Custom" starts from the gallery's own colours (else the first theme's); chosen again, the preview returns to the default. */
  const chooseCustom = useCallback(() => {
    const g = current();
    if (g.color_theme === "custom") {
      dataCache.set(key, { ...g, color_theme: null });
      return Promise.resolve(true);
    }
    return change({ color_theme: "custom", custom_colors: g.custom_colors ?? DEFAULT_THEME.colours });
  }, [change, current, key]);

  // Colour edits show at once and go out together once the user pauses.
  const colourTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const coloursBefore = useRef<ThemeColours | null>(null);
  const sendColours = useCallback(async () => {
    colourTimer.current = null;
    const before = coloursBefore.current;
    coloursBefore.current = null;
    const colours = current().custom_colors;
    if (!colours) return;
    const r = await mutate<Gallery, Gallery | null>({ send: () => updateGalleryDesign(id, { custom_colors: colours }), failure: DESIGN_FAILURE });
    if (!r.ok && before) dataCache.set(key, { ...current(), custom_colors: before });
  }, [mutate, id, key, current]);

  const editColour = useCallback(
    (part: keyof ThemeColours, value: string) => {
      const g = current();
      const colours = g.custom_colors ?? DEFAULT_THEME.colours;
      coloursBefore.current ??= colours;
      dataCache.set(key, { ...g, custom_colors: { ...colours, [part]: value } });
      if (colourTimer.current) clearTimeout(colourTimer.current);
      colourTimer.current = setTimeout(() => void sendColours(), COLOUR_DELAY_MS);
    },
    [current, key, sendColours],
  );

  // An edit still waiting when the designer closes is sent then.
  const flush = useRef(sendColours);
  useEffect(() => {
    flush.current = sendColours;
  });
  useEffect(
    () => () => {
      if (colourTimer.current) {
        clearTimeout(colourTimer.current);
        void flush.current();
      }
    },
    [],
  );

  return { change, chooseTheme, chooseCustom, editColour };
}
