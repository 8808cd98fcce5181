import { useAuth } from "../auth/AuthProvider";
import type { RouteTo } from "../navigation/routes";
import { onboardingForced } from "../prefs";
import { SetupChecklist, useSetupProgress } from "../SetupChecklist";
import { SectionPlaceholder } from "./SectionPlaceholder";

export default function HomeScreen({ route }: { route: RouteTo<"home"> }) {
  const auth = useAuth();
  const progress = useSetupProgress(auth.user);
  return (
    // The screen mark lets the host log when the Dashboard first paints; it adds no box.
    <div data-screen="dashboard" style={{ display: "contents" }}>
      <SetupChecklist progress={progress} forcedOnboarding={onboardingForced()} />
      <SectionPlaceholder route={route} />
    </div>
  );
}
