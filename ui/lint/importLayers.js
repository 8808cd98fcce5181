// The directions imports may take between the folders of src/, as an ESLint rule. A module's
// relative imports are resolved against its own path, so "../money" from studio/bookings and
// "../../studio/money" from uploads both name studio/money.
import path from "node:path";

// Lowest first. The lower layers never import from a layer above them; each feature area
// imports only from the areas before it; shell/ composes everything and is left free.
const LOWER = ["lib", "host", "service", "components"];
const FEATURES = ["uploads", "galleries", "albums", "studio/bookings", "studio/money", "studio/expenses"];
const ABOVE_LOWER = ["shell", ...FEATURES];

/** Folder (or module, without extension) → what it may not import from. */
export const FORBIDDEN = {
  ...Object.fromEntries(LOWER.map((layer, i) => [layer, [...LOWER.slice(i + 1), ...ABOVE_LOWER]])),
  ...Object.fromEntries(FEATURES.map((area, i) => [area, FEATURES.slice(i + 1)])),
  // The endpoint answers the profile; the profile module reads it, never the other way round.
  "service/endpoints/session": ["service/profile"],
  // Routes are typed by section id; the section rules build on the routes.
  "shell/navigation/routes": ["shell/sections"],
};

const within = (rel, place) => rel === place || rel.startsWith(`${place}/`);

/** What `from` (relative to src, without extension) may not import of `to`; null when it may. */
export function forbiddenImport(from, to) {
  for (const [place, targets] of Object.entries(FORBIDDEN)) {
    if (!within(from, place)) continue;
    const hit = targets.find((t) => within(to, t));
    if (hit) return { place, target: hit };
  }
  return null;
}

const withoutExtension = (p) => p.replace(/\.(tsx?|jsx?)$/, "");

export const importLayers = {
  meta: {
    type: "problem",
    docs: { description: "Keeps imports between the folders of src/ running one way." },
    schema: [],
    messages: { upward: "src/{{place}} may not import from src/{{target}}: imports run from the lower layers and the earlier areas only." },
  },
  create(context) {
    const src = path.join(context.cwd, "src");
    const from = withoutExtension(path.relative(src, context.filename));
    if (from.startsWith("..")) return {};
    const check = (node) => {
      const spec = node.source?.value;
      if (typeof spec !== "string" || !spec.startsWith(".")) return;
      const to = withoutExtension(path.relative(src, path.resolve(path.dirname(context.filename), spec.replace(/\?.*$/, ""))));
      const hit = forbiddenImport(from, to);
      if (hit) context.report({ node: node.source, messageId: "upward", data: hit });
    };
    return { ImportDeclaration: check, ExportNamedDeclaration: check, ExportAllDeclaration: check, ImportExpression: check };
  },
};
