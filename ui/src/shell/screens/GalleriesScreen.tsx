import type { RouteTo } from "../navigation/routes";
import { SectionPlaceholder } from "./SectionPlaceholder";

export default function GalleriesScreen({ route }: { route: RouteTo<"selections"> }) {
  return <SectionPlaceholder route={route} />;
}
