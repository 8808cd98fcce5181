import { useAuth } from "../auth/AuthProvider";
import type { RouteTo } from "../navigation/routes";
import { onboardingForced } from "../prefs";
import { SetupChecklist, useSetupProgress } from "../SetupChecklist";
import { SectionPlaceholder } from "./SectionPlaceholder";

export default function HomeScreen({ route }: { route: RouteTo<"home"> }) {
  const auth = useAuth();
  const progress = useSetupProgress(auth.user);
  return (
    <>
      <SetupChecklist progress={progress} forcedOnboarding={onboardingForced()} />
      <SectionPlaceholder route={route} />
    </>
  );
}
