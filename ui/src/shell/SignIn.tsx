// The sign-in screen: sign-in happens in the system browser and returns through a `pelgo` link.
import { useEffect, useState } from "react";
import { opener } from "../host";
import { settings } from "../service/settings";
import { useAuth } from "./auth/AuthProvider";
import { LogoMark } from "./Logo";

const BUSY_RESET_MS = 30_000;
const isWindows = () => /^win/i.test(navigator.platform ?? "");

export function SignIn() {
  const auth = useAuth();
  const [busy, setBusy] = useState<"google" | "apple" | null>(null);

  useEffect(() => {
    if (!busy) return;
    const clear = () => setBusy(null);
    const t = setTimeout(clear, BUSY_RESET_MS);
    window.addEventListener("focus", clear);
    return () => {
      clearTimeout(t);
      window.removeEventListener("focus", clear);
    };
  }, [busy]);

  const start = (provider: "google" | "apple") => {
    setBusy(provider);
    void (provider === "google" ? auth.signInWithGoogle() : auth.signInWithApple()).catch(() => setBusy(null));
  };

  return (
    <div className="signin" data-screen="sign-in">
      <div className="signin-art" aria-hidden="true">
        <div className="art-frame f1" />
        <div className="art-frame f2" />
        <div className="art-frame f3" />
      </div>
      <main className="signin-card">
        <LogoMark size={56} />
        <h1>Welcome to Pelgo</h1>
        <p className="tagline">The business operating system for modern light artistes.</p>
        <div className="signin-buttons">
          {!isWindows() && (
            <button className="btn provider apple" disabled={busy !== null} onClick={() => start("apple")}>
              <svg width="18" height="18" viewBox="0 0 24 24" aria-hidden="true">
                <path
                  fill="currentColor"
                  d="M16.4 12.6c0-2.4 2-3.5 2-3.6-1.1-1.6-2.8-1.8-3.4-1.8-1.4-.2-2.8.8-3.5.8s-1.8-.8-3-.8c-1.6 0-3 .9-3.8 2.3-1.6 2.8-.4 7 1.2 9.3.8 1.1 1.7 2.4 2.9 2.3 1.2 0 1.6-.7 3-.7s1.8.7 3 .7c1.3 0 2-1.1 2.8-2.3.9-1.3 1.2-2.5 1.3-2.6-.1 0-2.5-.9-2.5-3.6zM14.2 5.6c.6-.8 1.1-1.8 1-2.9-.9 0-2 .6-2.7 1.4-.6.7-1.1 1.8-1 2.8 1 .1 2-.5 2.7-1.3z"
                />
              </svg>
              {busy === "apple" ? "Opening Apple…" : "Continue with Apple"}
            </button>
          )}
          <button className="btn provider google" disabled={busy !== null} onClick={() => start("google")}>
            <svg width="18" height="18" viewBox="0 0 24 24" aria-hidden="true">
              <path fill="#4285F4" d="M21.6 12.2c0-.7-.1-1.4-.2-2H12v3.8h5.4a4.6 4.6 0 0 1-2 3v2.5h3.2c1.9-1.7 3-4.3 3-7.3z" />
              <path fill="#34A853" d="M12 22c2.7 0 5-.9 6.6-2.4l-3.2-2.5c-.9.6-2 1-3.4 1-2.6 0-4.8-1.8-5.6-4.1H3.1v2.6A10 10 0 0 0 12 22z" />
              <path fill="#FBBC05" d="M6.4 14c-.2-.6-.3-1.3-.3-2s.1-1.4.3-2V7.4H3.1a10 10 0 0 0 0 9.2z" />
              <path fill="#EA4335" d="M12 5.9c1.5 0 2.8.5 3.8 1.5l2.9-2.9A10 10 0 0 0 3.1 7.4L6.4 10c.8-2.3 3-4.1 5.6-4.1z" />
            </svg>
            {busy === "google" ? "Opening Google…" : "Continue with Google"}
          </button>
        </div>
        {auth.error && (
          <div className="error-box" role="alert">
            {auth.error}
          </div>
        )}
        <p className="legal">
          By continuing you agree to our{" "}
          <a
            href={settings().privacyUrl}
            onClick={(e) => {
              e.preventDefault();
              void opener.openUrl(settings().privacyUrl);
            }}
          >
            Privacy Policy
          </a>
        </p>
      </main>
    </div>
  );
}
