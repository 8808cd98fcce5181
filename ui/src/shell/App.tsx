// The root of every window: the fragment picks the view, and the main window gates on the session.
import { Suspense, lazy, useEffect, useState } from "react";
import { onboardingForced } from "./prefs";
import { AuthProvider, useAuth } from "./auth/AuthProvider";
import type { WindowRoute } from "./route";
import { SignIn } from "./SignIn";
import { Splash } from "./Splash";
import { SECTION_SCREENS } from "./main/sectionScreens";
import { preloadable } from "./preloadable";
import { ToastHost } from "./Toast";
import { DownloadsProvider } from "../galleries/downloads/DownloadsProvider";
import { AppUpdaterProvider } from "./updates/AppUpdaterProvider";

// The editor windows, onboarding and the signed-in shell load as their own chunks, so the
// sign-in screen and each window start with only what they draw.
const signedIn = preloadable(() => import("./main/SignedIn"));

// With a stored session the Dashboard is the likely first screen: its code loads while the
// profile does, instead of after it, and alongside the shell's rather than after it. Once both
// have loaded, the shell and the Dashboard render in one go.
export function preloadSignedIn(): Promise<void> {
  return Promise.all([signedIn.preload(), SECTION_SCREENS.home.preload()]).then(() => undefined);
}
const Onboarding = lazy(() => import("./Onboarding").then((m) => ({ default: m.Onboarding })));
const StatesPreview = lazy(() => import("./StatesPreview").then((m) => ({ default: m.StatesPreview })));
const AlbumEditorWindow = lazy(() => import("./windows/AlbumEditorWindow"));
const CoverEditorWindow = lazy(() => import("./windows/CoverEditorWindow"));

// The session and the first screen's code usually arrive well within this.
const START_SPLASH_DELAY_MS = 400;

function Gate() {
  const auth = useAuth();
  const [onboardedThisRun, setOnboarded] = useState(false);
  useEffect(() => {
    if (!auth.isAuthenticated) setOnboarded(false);
  }, [auth.isAuthenticated]);
  if (auth.isLoading) return <Splash delayMs={START_SPLASH_DELAY_MS} />;
  if (!auth.isAuthenticated) return <SignIn />;
  const forced = onboardingForced();
  return (
    <Suspense fallback={<Splash delayMs={START_SPLASH_DELAY_MS} />}>
      {(auth.needsPhotographerOnboarding || forced) && !onboardedThisRun ? (
        <Onboarding forced={forced} onDone={() => setOnboarded(true)} />
      ) : (
        <signedIn.Component userId={auth.user?._id ?? "anonymous"} />
      )}
    </Suspense>
  );
}

/** `storedSession`: whether the main window found tokens stored before its first render. */
export function App({ route, statesPreview, storedSession }: { route: WindowRoute; statesPreview: boolean; storedSession?: boolean }) {
  if (route.kind === "album-editor") {
    return (
      <ToastHost>
        <DownloadsProvider>
          <Suspense fallback={null}>
            <AlbumEditorWindow sessionId={route.sessionId} />
          </Suspense>
        </DownloadsProvider>
      </ToastHost>
    );
  }
  if (route.kind === "cover-editor") {
    return (
      <ToastHost>
        <DownloadsProvider>
          <Suspense fallback={null}>
            <CoverEditorWindow params={route.params} />
          </Suspense>
        </DownloadsProvider>
      </ToastHost>
    );
  }
  if (statesPreview) {
    return (
      <ToastHost>
        <Suspense fallback={null}>
          <StatesPreview />
        </Suspense>
      </ToastHost>
    );
  }
  return (
    <ToastHost>
      <DownloadsProvider>
        <AppUpdaterProvider>
          <AuthProvider onStoredSession={() => void preloadSignedIn()} storedSession={storedSession}>
            <Gate />
          </AuthProvider>
        </AppUpdaterProvider>
      </DownloadsProvider>
    </ToastHost>
  );
}
