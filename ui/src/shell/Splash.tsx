import { useEffect, useState } from "react";
import { LogoMark } from "./Logo";

/**
 * The brand screen while the window has nothing to show yet. With `delayMs` it appears only if
 * the wait lasts that long: a quick start goes straight to its first screen instead of painting
 * the splash for a few frames first.
 */
export function Splash({ delayMs = 0 }: { delayMs?: number }) {
  const [shown, setShown] = useState(delayMs <= 0);
  useEffect(() => {
    if (shown) return;
    const t = setTimeout(() => setShown(true), delayMs);
    return () => clearTimeout(t);
  }, [shown, delayMs]);
  if (!shown) return null;
  return (
    <div className="splash" data-testid="splash">
      <div className="splash-inner">
        <LogoMark size={72} />
        <div className="splash-name">Pelgo</div>
        <div className="splash-dots" aria-label="Loading">
          <i />
          <i />
          <i />
        </div>
      </div>
    </div>
  );
}
