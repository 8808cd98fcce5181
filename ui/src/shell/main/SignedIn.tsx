// Everything the main window runs while signed in: the workspace, its currency, the
// notification centre and the shell.
import { CurrencyProvider } from "../CurrencyProvider";
import { NotificationsProvider } from "../notifications/NotificationsProvider";
import { Splash } from "../Splash";
import { WorkspaceProvider, useWorkspace } from "../workspace/WorkspaceProvider";
import MainShell from "./MainShell";

function Workspaces() {
  const ws = useWorkspace();
  if (ws.switching) return <Splash />;
  return (
    <NotificationsProvider key={`${ws.active}`}>
      <MainShell />
    </NotificationsProvider>
  );
}

export default function SignedIn({ userId }: { userId: string }) {
  return (
    <WorkspaceProvider key={userId}>
      <CurrencyProvider>
        <Workspaces />
      </CurrencyProvider>
    </WorkspaceProvider>
  );
}
