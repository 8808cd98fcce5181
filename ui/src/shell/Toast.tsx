// One toast at a time, shown for two seconds.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { ToastContext, type ToastTone } from "../lib/toast";

export const TOAST_MS = 2_000;
interface Toast {
  id: number;
  text: string;
  tone: ToastTone;
}

export function ToastHost({ children }: { children: ReactNode }) {
  const [toast, setToast] = useState<Toast | null>(null);
  const seq = useRef(0);
  const show = useCallback((text: string, tone: ToastTone = "info") => setToast({ id: ++seq.current, text, tone }), []);
  useEffect(() => {
    if (!toast) return;
    const t = setTimeout(() => setToast(null), TOAST_MS);
    return () => clearTimeout(t);
  }, [toast]);
  return (
    <ToastContext.Provider value={show}>
      {children}
      {toast && (
        <div key={toast.id} className={`toast toast-${toast.tone}`} role="status" aria-live="polite">
          {toast.text}
        </div>
      )}
    </ToastContext.Provider>
  );
}
