// The root of every window: the fragment picks the view, and the main window gates on the session.
import { Suspense, lazy, useEffect, useState } from "react";
import { onboardingForced } from "./prefs";
import { AuthProvider, useAuth } from "./auth/AuthProvider";
import { CurrencyProvider } from "./CurrencyProvider";
import { NotificationsProvider } from "./notifications/NotificationsProvider";
import { Onboarding } from "./Onboarding";
import type { WindowRoute } from "./route";
import { SignIn } from "./SignIn";
import { Splash } from "./Splash";
import { StatesPreview } from "./StatesPreview";
import { ToastHost } from "./Toast";
import { AppUpdaterProvider } from "./updates/AppUpdaterProvider";
import { WorkspaceProvider, useWorkspace } from "./workspace/WorkspaceProvider";

// The editor windows and the signed-in shell load as their own chunks, so the sign-in screen
// and each window start with only what they draw.
const MainShell = lazy(() => import("./main/MainShell"));
const AlbumEditorWindow = lazy(() => import("./windows/AlbumEditorWindow"));
const CoverEditorWindow = lazy(() => import("./windows/CoverEditorWindow"));

function Workspaces() {
  const ws = useWorkspace();
  if (ws.switching) return <Splash />;
  return (
    <NotificationsProvider key={`${ws.active}`}>
      <Suspense fallback={<Splash />}>
        <MainShell />
      </Suspense>
    </NotificationsProvider>
  );
}

function Gate() {
  const auth = useAuth();
  const [onboardedThisRun, setOnboarded] = useState(false);
  useEffect(() => {
    if (!auth.isAuthenticated) setOnboarded(false);
  }, [auth.isAuthenticated]);
  if (auth.isLoading) return <Splash />;
  if (!auth.isAuthenticated) return <SignIn />;
  const forced = onboardingForced();
  if ((auth.needsPhotographerOnboarding || forced) && !onboardedThisRun) {
    return <Onboarding forced={forced} onDone={() => setOnboarded(true)} />;
  }
  return (
    <WorkspaceProvider key={auth.user?._id ?? "anonymous"}>
      <CurrencyProvider>
        <Workspaces />
      </CurrencyProvider>
    </WorkspaceProvider>
  );
}

export function App({ route, statesPreview }: { route: WindowRoute; statesPreview: boolean }) {
  if (route.kind === "album-editor") {
    return (
      <ToastHost>
        <Suspense fallback={null}>
          <AlbumEditorWindow sessionId={route.sessionId} />
        </Suspense>
      </ToastHost>
    );
  }
  if (route.kind === "cover-editor") {
    return (
      <ToastHost>
        <Suspense fallback={null}>
          <CoverEditorWindow params={route.params} />
        </Suspense>
      </ToastHost>
    );
  }
  if (statesPreview) {
    return (
      <ToastHost>
        <StatesPreview />
      </ToastHost>
    );
  }
  return (
    <ToastHost>
      <AppUpdaterProvider>
        <AuthProvider>
          <Gate />
        </AuthProvider>
      </AppUpdaterProvider>
    </ToastHost>
  );
}
