import { AlbumsSection } from "../../albums/screens/AlbumsSection";
import type { RouteTo } from "../navigation/routes";

export default function AlbumScreen({ route }: { route: RouteTo<"album"> }) {
  return <AlbumsSection route={route} />;
}
