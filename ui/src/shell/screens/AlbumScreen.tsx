import type { RouteTo } from "../navigation/routes";
import { SectionPlaceholder } from "./SectionPlaceholder";

export default function AlbumScreen({ route }: { route: RouteTo<"album"> }) {
  return <SectionPlaceholder route={route} />;
}
