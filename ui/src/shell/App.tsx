// The root of every window: the fragment picks the view, and the main window gates on the session.
import { useEffect, useState } from "react";
import { localGet } from "../service/store";
import { FORCE_ONBOARDING_KEY } from "./prefs";
import { AuthProvider, useAuth } from "./auth/AuthProvider";
import { CurrencyProvider } from "./CurrencyProvider";
import { MainShell } from "./MainShell";
import { NotificationsProvider } from "./notifications/NotificationsProvider";
import { Onboarding } from "./Onboarding";
import type { WindowRoute } from "./route";
import { SignIn } from "./SignIn";
import { Splash } from "./Splash";
import { StatesPreview } from "./StatesPreview";
import { ToastHost } from "./Toast";
import { AppUpdaterProvider } from "./updates/AppUpdaterProvider";
import { WorkspaceProvider, useWorkspace } from "./workspace/WorkspaceProvider";
import { EditorPlaceholder } from "./EditorPlaceholder";

function Workspaces() {
  const ws = useWorkspace();
  if (ws.switching) return <Splash />;
  return (
    <NotificationsProvider key={`${ws.active}`}>
      <MainShell />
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
  const forced = localGet(FORCE_ONBOARDING_KEY) === "1";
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
        <EditorPlaceholder title="Album editor" detail={`Session ${route.sessionId}`} />
      </ToastHost>
    );
  }
  if (route.kind === "cover-editor") {
    return (
      <ToastHost>
        <EditorPlaceholder title="Cover editor" detail={route.params.eventTitle} />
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
