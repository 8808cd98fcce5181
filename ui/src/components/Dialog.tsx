// Modal dialogs: focus stays inside, Escape closes, focus returns to what opened it.
import * as RadixDialog from "@radix-ui/react-dialog";
import { useRef, useState, type ReactNode } from "react";

export interface DialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description?: string;
  children?: ReactNode;
  /** "panel" slides in from the side instead of centring; "wide" centres a large view. */
  variant?: "centre" | "panel" | "wide";
}

export function Dialog({ open, onOpenChange, title, description, children, variant = "centre" }: DialogProps) {
  // Dialogs here open from any control, not only a Radix trigger: remember what had focus.
  const opener = useRef<HTMLElement | null>(null);
  return (
    <RadixDialog.Root open={open} onOpenChange={onOpenChange}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="modal-backdrop" />
        <RadixDialog.Content
          className={variant === "panel" ? "side-panel" : variant === "wide" ? "dialog dialog-wide" : "dialog"}
          onOpenAutoFocus={() => {
            opener.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
          }}
          onCloseAutoFocus={(e) => {
            e.preventDefault();
            opener.current?.focus();
          }}
        >
          <RadixDialog.Title className="dialog-title">{title}</RadixDialog.Title>
          {description ? (
            <RadixDialog.Description className="muted">{description}</RadixDialog.Description>
          ) : (
            <RadixDialog.Description className="visually-hidden">{title}</RadixDialog.Description>
          )}
          {children}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}

/** A side panel: a dialog docked to the window's right edge. */
export function SidePanel(props: Omit<DialogProps, "variant">) {
  return <Dialog {...props} variant="panel" />;
}

export interface ConfirmProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  message: string;
  confirmLabel: string;
  cancelLabel?: string;
  /** Marks the confirming button as destructive. */
  danger?: boolean;
  /** May fail: the dialog stays open and shows the message. */
  onConfirm: () => Promise<void> | void;
}

export function Confirm({ open, onOpenChange, title, message, confirmLabel, cancelLabel = "Cancel", danger, onConfirm }: ConfirmProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const confirm = async () => {
    setBusy(true);
    setError(null);
    try {
      await onConfirm();
      onOpenChange(false);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open={open} onOpenChange={(o) => !busy && onOpenChange(o)} title={title} description={message}>
      {error && (
        <div className="error-box" role="alert">
          {error}
        </div>
      )}
      <div className="dialog-actions">
        <RadixDialog.Close asChild>
          <button type="button" className="btn ghost" disabled={busy}>
            {cancelLabel}
          </button>
        </RadixDialog.Close>
        <button type="button" className={`btn ${danger ? "danger" : "primary"}`} disabled={busy} onClick={() => void confirm()}>
          {confirmLabel}
        </button>
      </div>
    </Dialog>
  );
}
