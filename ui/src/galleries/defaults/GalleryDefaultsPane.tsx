// Studio gallery defaults: the selection disclaimer clients see before they pick photos.
import { useEffect, useRef, useState } from "react";
import { Field } from "../../components/Form";
import { ErrorState, LoadingState } from "../../components/states";
import { cacheKeys, dataCache } from "../../service/cache";
import { runMutation } from "../../service/data/useMutation";
import { useServiceData } from "../../service/data/useServiceData";
import { getGalleryDefaults, updateGalleryDefaults, type GalleryDefaults } from "../../service/endpoints/galleries";
import { Switch } from "../../components/Switch";

export const DISCLAIMER_MAX = 500;
export const TEXT_SAVE_DELAY_MS = 800;
export const SAVED_SHOWN_MS = 1_500;

const KEY = cacheKeys.galleryDefaults;

/** Anything but `false` counts as on. */
export const disclaimerEnabled = (d: GalleryDefaults) => d.selection_disclaimer_enabled !== false;

type Status = { kind: "idle" } | { kind: "saving" } | { kind: "saved" } | { kind: "error"; text: string };

function DisclaimerEditor({ defaults }: { defaults: GalleryDefaults }) {
  const [text, setText] = useState(defaults.selection_disclaimer ?? "");
  const [status, setStatus] = useState<Status>({ kind: "idle" });
  const latest = useRef(0);
  const pending = useRef<{ timer: ReturnType<typeof setTimeout>; text: string } | null>(null);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const enabled = disclaimerEnabled(defaults);

  // Only the newest save speaks: an older answer that arrives late is dropped. A refusal
  // shows on the status line, and a refused switch turns back.
  const save = async (change: Partial<GalleryDefaults>, optimistic: boolean) => {
    const seq = ++latest.current;
    setStatus({ kind: "saving" });
    let failure = "Could not save disclaimer";
    const r = await runMutation(
      {
        key: optimistic ? KEY : undefined,
        optimistic: optimistic ? (d: GalleryDefaults | undefined) => ({ ...(d ?? defaults), ...change }) : undefined,
        send: () => updateGalleryDefaults(change),
        failure,
      },
      (t) => (failure = t),
    );
    if (seq !== latest.current) return;
    if (!r.ok) return setStatus({ kind: "error", text: failure });
    dataCache.set(KEY, { ...(dataCache.peek<GalleryDefaults>(KEY) ?? defaults), ...change, ...r.value });
    setStatus({ kind: "saved" });
    if (savedTimer.current) clearTimeout(savedTimer.current);
    savedTimer.current = setTimeout(() => setStatus((s) => (s.kind === "saved" ? { kind: "idle" } : s)), SAVED_SHOWN_MS);
  };
  const saveRef = useRef(save);
  useEffect(() => {
    saveRef.current = save;
  });

  const sendText = (value: string) => void saveRef.current({ selection_disclaimer: value.trim() === "" ? null : value }, false);

  const edit = (value: string) => {
    setText(value);
    if (pending.current) clearTimeout(pending.current.timer);
    pending.current = {
      text: value,
      timer: setTimeout(() => {
        pending.current = null;
        sendText(value);
      }, TEXT_SAVE_DELAY_MS),
    };
  };

  // An edit still waiting when the pane closes is saved then.
  useEffect(
    () => () => {
      if (savedTimer.current) clearTimeout(savedTimer.current);
      const p = pending.current;
      if (!p) return;
      clearTimeout(p.timer);
      void saveRef.current({ selection_disclaimer: p.text.trim() === "" ? null : p.text }, false);
    },
    [],
  );

  const line =
    status.kind === "saving"
      ? "Saving…"
      : status.kind === "saved"
        ? "Saved"
        : status.kind === "error"
          ? status.text
          : enabled
            ? ""
            : "Disclaimer hidden for clients";
  return (
    <section className="settings-group" aria-label="Selection disclaimer">
      <h3>Selection disclaimer</h3>
      <p className="muted small">Studio default — clients see this in a modal when they open a gallery to pick photos.</p>
      <Switch
        label="Show disclaimer"
        hint="Turn off for casual shoots without deleting your copy"
        checked={enabled}
        onChange={(on) => void save({ selection_disclaimer_enabled: on }, true)}
      />
      <Field label="Disclaimer text" hint={`${text.length}/${DISCLAIMER_MAX}`}>
        {(control) => (
          <textarea {...control} value={text} maxLength={DISCLAIMER_MAX} rows={6} onChange={(e) => edit(e.target.value.slice(0, DISCLAIMER_MAX))} />
        )}
      </Field>
      <p className={status.kind === "error" ? "field-error" : "muted small"} role="status" aria-live="polite" data-testid="disclaimer-status">
        {line}
      </p>
    </section>
  );
}

export function GalleryDefaultsPane() {
  const { data, loading, reload } = useServiceData(KEY, getGalleryDefaults);
  if (loading) return <LoadingState />;
  if (!data) return <ErrorState error="Could not load selection disclaimer" onRetry={reload} />;
  return <DisclaimerEditor defaults={data} />;
}
