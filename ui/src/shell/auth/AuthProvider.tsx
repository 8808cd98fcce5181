// Authentication state of the window: start-up, sign-in links, sign-out and session expiry.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { deepLink, dialog, opener } from "../../host";
import { afterFirstPaint } from "../../lib/firstPaint";
import { listen } from "../../host";
import { setAlbumHistoryUser } from "../../service/albumHistoryUser";
import { clearResponseCaches } from "../../service/cache";
import { parseDeepLink } from "../../service/deeplink";
import { exchangeCode, signInStartUrl } from "../../service/endpoints/auth";
import { acceptPendingInvite, rememberInvite } from "../../service/invites";
import {
  forgetRememberedProfile,
  isSessionRefused,
  loadProfile,
  loadedProfile,
  needsPhotographerOnboarding,
  rememberedProfile,
  type LoadedProfile,
} from "../../service/profile";
import type { Profile } from "../../service/endpoints/session";
import { getAccessToken } from "../../service/session";
import { settings } from "../../service/settings";
import { SESSION_EXPIRED_EVENT, clearTokenRecord, isTokenExpired, readTokenRecord, storeTokenPair } from "../../service/token";
import { beginSignIn, takeSignInState } from "./signInState";

export const SESSION_EXPIRED_MESSAGE = "Session expired. Please sign in again.";
export const FOREIGN_LINK_MESSAGE = "That sign-in link was not started from this window. Please sign in again.";

function failureMessage(e: unknown): string {
  if (isSessionRefused(e)) return SESSION_EXPIRED_MESSAGE;
  return e instanceof Error && e.message ? e.message : "Authentication failed";
}

/** An invitation link may come from anyone: the user says whether to join. */
function confirmInvitation(): Promise<boolean> {
  return dialog.message({ title: "Team invitation", message: "Accept this invitation to join a studio's team?", ask: true }).catch(() => false);
}

export interface AuthState {
  isAuthenticated: boolean;
  isLoading: boolean;
  error: string | null;
  userDisplayName: string | null;
  userAvatarUrl: string | null;
  user: Profile | null;
}

export interface Auth extends AuthState {
  needsPhotographerOnboarding: boolean;
  refreshUser: () => Promise<Profile | null>;
  signInWithGoogle: () => Promise<void>;
  signInWithApple: () => Promise<void>;
  signOut: () => Promise<void>;
}

const signedOut = (error: string | null = null): AuthState => ({
  isAuthenticated: false,
  isLoading: false,
  error,
  userDisplayName: null,
  userAvatarUrl: null,
  user: null,
});

const AuthContext = createContext<Auth | null>(null);

export function useAuth(): Auth {
  const a = useContext(AuthContext);
  if (!a) throw new Error("useAuth outside AuthProvider");
  return a;
}

function signedInWith({ profile, displayName, avatarUrl }: LoadedProfile): AuthState {
  setAlbumHistoryUser(profile?._id ?? null);
  return { isAuthenticated: true, isLoading: false, error: null, userDisplayName: displayName, userAvatarUrl: avatarUrl, user: profile };
}

async function signedInState(token: string | null): Promise<AuthState> {
  return signedInWith(await loadProfile(token));
}

/**
 * The first state, when the window already knows whether tokens are stored (`storedSession`):
 * without tokens it starts signed out, and with tokens and a profile remembered from the last
 * run it starts signed in with that profile. Either way the first render draws the right
 * screen instead of waiting for the checks below.
 */
function startState(storedSession: boolean | undefined): AuthState {
  if (storedSession === false) return signedOut();
  const remembered = storedSession ? rememberedProfile() : null;
  return remembered ? signedInWith(loadedProfile(remembered)) : { ...signedOut(), isLoading: true };
}

/**
 * `onStoredSession` runs as soon as start-up finds a stored session, while the profile is
 * still loading, so the signed-in screens can start loading alongside it.
 */
export function AuthProvider({ children, onStoredSession, storedSession }: { children: ReactNode; onStoredSession?: () => void; storedSession?: boolean }) {
  const [state, setState] = useState<AuthState>(() => startState(storedSession));
  // Until the stored session has been checked, the first state stands in for it.
  const startRef = useRef<AuthState | null>(state);
  const stateRef = useRef(state);
  stateRef.current = state;
  const storedSessionRef = useRef(onStoredSession);
  storedSessionRef.current = onStoredSession;

  /** Resolves true when the link settled the sign-in state. */
  const handleLink = useCallback(async (address: string): Promise<boolean> => {
    const link = parseDeepLink(address);
    if (!link) return false;
    if (link.kind === "invite") {
      if (!(await confirmInvitation())) return false;
      rememberInvite(link.token);
      await acceptPendingInvite();
      return false;
    }
    if (!takeSignInState(link.state)) {
      console.warn("[auth] ignored a sign-in link that this window did not start");
      setState((s) => (s.isAuthenticated || s.isLoading ? s : { ...s, error: FOREIGN_LINK_MESSAGE }));
      return false;
    }
    setState((s) => ({ ...s, isLoading: true, error: null }));
    try {
      const pair = link.kind === "code" ? await exchangeCode(link.code) : { token: link.token, refresh_token: link.refreshToken };
      await storeTokenPair(pair);
      setState(await signedInState(pair.token));
      await acceptPendingInvite();
    } catch (e) {
      setState(signedOut(failureMessage(e)));
    }
    return true;
  }, []);

  // Start-up: a sign-in link that started the program would win over a stored session, but
  // no sign-in has been started in this run yet, so only an invitation link is taken.
  // With a stored session, the profile remembered from the last run paints the signed-in
  // screens at once; "/me" then refreshes it (and a refused session still signs out).
  useEffect(() => {
    let cancelled = false;
    const remembered = rememberedProfile();
    if (remembered) storedSessionRef.current?.();
    void (async () => {
      try {
        // A start drawn from the remembered profile is checked once it has been painted.
        if (startRef.current?.isAuthenticated) await afterFirstPaint();
        const [token, links] = await Promise.all([getAccessToken(), deepLink.getCurrent().catch(() => null)]);
        if (cancelled) return;
        const first = links?.[0];
        if (first && (await handleLink(first))) return;
        const unchecked = (s: AuthState) => s.isLoading || s === startRef.current;
        if (!token) {
          // A refused refresh has already signed out, with its message.
          setState((s) => (unchecked(s) ? signedOut() : s));
          return;
        }
        if (remembered) setState((s) => (s.isLoading ? signedInWith(loadedProfile(remembered)) : s));
        else storedSessionRef.current?.();
        const loaded = await loadProfile(token);
        if (cancelled) return;
        // A failed "/me" keeps the remembered profile rather than the token's name alone; a
        // session that ended meanwhile stays ended.
        if (loaded.profile || !remembered) {
          const next = signedInWith(loaded);
          setState((s) => (s.isAuthenticated || s.isLoading ? next : s));
        }
        startRef.current = null;
        await acceptPendingInvite();
      } catch {
        const record = await readTokenRecord().catch(() => null);
        if (record && !isTokenExpired(record.token)) {
          setState((s) => ({ ...s, isLoading: false, error: "Failed to load profile." }));
        } else {
          setState(signedOut(SESSION_EXPIRED_MESSAGE));
        }
      }
    })();
    return () => {
      cancelled = true;
    };
  }, [handleLink]);

  const forgetSession = useCallback((error: string | null) => {
    forgetRememberedProfile();
    setAlbumHistoryUser(null);
    clearResponseCaches();
    setState(signedOut(error));
  }, []);

  useEffect(() => {
    const stopLinks = deepLink.onOpenUrl((urls) => {
      if (urls[0]) void handleLink(urls[0]);
    });
    const stopTray = listen("tray-sign-out", () => {
      void clearTokenRecord().finally(() => forgetSession(null));
    });
    const onExpired = () => forgetSession(SESSION_EXPIRED_MESSAGE);
    window.addEventListener(SESSION_EXPIRED_EVENT, onExpired);
    return () => {
      stopLinks();
      stopTray();
      window.removeEventListener(SESSION_EXPIRED_EVENT, onExpired);
    };
  }, [handleLink, forgetSession]);

  const refreshUser = useCallback(async (): Promise<Profile | null> => {
    const token = await getAccessToken();
    // A 401 has already signed out through the session-expired event.
    const loaded = await loadProfile(token).catch(() => null);
    if (!loaded) return null;
    if (!stateRef.current.isAuthenticated || !loaded.profile) return loaded.profile;
    setState((s) => (s.isAuthenticated ? { ...s, userDisplayName: loaded.displayName, userAvatarUrl: loaded.avatarUrl, user: loaded.profile } : s));
    return loaded.profile;
  }, []);

  // A different profile id (another account signed in) re-points album history and reloads.
  const userId = state.isAuthenticated ? (state.user?._id ?? null) : null;
  const lastUserId = useRef<string | null>(null);
  useEffect(() => {
    if (userId && lastUserId.current && userId !== lastUserId.current) {
      setAlbumHistoryUser(userId);
      void refreshUser();
    }
    lastUserId.current = userId;
  }, [userId, refreshUser]);

  const startSignIn = useCallback(async (provider: "google" | "apple") => {
    setState((s) => ({ ...s, error: null }));
    await opener.openUrl(signInStartUrl(provider, settings().deepLinkScheme, beginSignIn()));
  }, []);

  const signOut = useCallback(async () => {
    await clearTokenRecord().catch(() => {});
    forgetSession(null);
  }, [forgetSession]);

  const value = useMemo<Auth>(
    () => ({
      ...state,
      needsPhotographerOnboarding: needsPhotographerOnboarding(state.user),
      refreshUser,
      signInWithGoogle: () => startSignIn("google"),
      signInWithApple: () => startSignIn("apple"),
      signOut,
    }),
    [state, refreshUser, startSignIn, signOut],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}
