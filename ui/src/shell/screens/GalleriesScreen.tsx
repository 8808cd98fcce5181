import { GalleriesSection } from "../../galleries/GalleriesSection";
import type { RouteTo } from "../navigation/routes";

export default function GalleriesScreen({ route }: { route: RouteTo<"selections"> }) {
  return <GalleriesSection route={route} />;
}
