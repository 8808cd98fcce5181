// The main window's one way to move: every place that opens a section calls `navigate`.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";
import { resolveView } from "../sections";
import { section, type Route, type SectionId } from "./routes";

export interface Navigation {
  /** The route shown: the requested one, or its fallback when the workspace does not allow it. */
  route: Route;
  navigate: (route: Route) => void;
  allowed: ReadonlySet<SectionId>;
}

const NavigationContext = createContext<Navigation | null>(null);

export function useNavigation(): Navigation {
  const n = useContext(NavigationContext);
  if (!n) throw new Error("useNavigation outside NavigationProvider");
  return n;
}

/** The first page of a workspace: Dashboard in the own studio, Galleries in a membership. */
export const homeRoute = (own: boolean): Route => section(own ? "home" : "selections");

export function NavigationProvider({ own, allowed, children }: { own: boolean; allowed: ReadonlySet<SectionId>; children: ReactNode }) {
  const [requested, setRequested] = useState<Route>(() => homeRoute(own));
  const navigate = useCallback((route: Route) => setRequested(route), []);
  const route = resolveView(requested, allowed, own);
  const value = useMemo(() => ({ route, navigate, allowed }), [route, navigate, allowed]);
  return <NavigationContext.Provider value={value}>{children}</NavigationContext.Provider>;
}
