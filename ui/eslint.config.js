// Lint: type-aware TypeScript rules and the React hooks rules, over the interface and its tests.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";
import { importLayers } from "./lint/importLayers.js";

export default tseslint.config(
  { ignores: ["dist/", "node_modules/", "public/", "eslint.*.mjs"] },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  {
    // The hooks rules proper; the plugin's React Compiler diagnostics assume a compiler this build does not use.
    plugins: { "react-hooks": reactHooks },
    rules: { "react-hooks/rules-of-hooks": "error", "react-hooks/exhaustive-deps": "error" },
  },
  {
    languageOptions: {
      globals: { ...globals.browser },
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    rules: {
      // Fire-and-forget is written `void promise`; anything else left floating is a bug.
      "@typescript-eslint/no-floating-promises": ["error", { ignoreVoid: true }],
      "@typescript-eslint/no-misused-promises": ["error", { checksVoidReturn: { attributes: false } }],
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      // Raw storage goes through the key registry and its guarded helpers in service/store.ts.
      "no-restricted-properties": [
        "error",
        { object: "window", property: "localStorage", message: "Use the key registry (service/keys) and service/store." },
        { object: "window", property: "sessionStorage", message: "Use the key registry (service/keys) and service/store." },
      ],
      "no-restricted-globals": [
        "error",
        { name: "localStorage", message: "Use the key registry (service/keys) and service/store." },
        { name: "sessionStorage", message: "Use the key registry (service/keys) and service/store." },
      ],
    },
  },
  {
    // Imports between the folders of src/ run one way (lint/importLayers.js has the order).
    files: ["src/**"],
    plugins: { layers: { rules: { imports: importLayers } } },
    rules: { "layers/imports": "error" },
  },
  {
    files: ["src/service/store.ts", "tests/**"],
    rules: { "no-restricted-properties": "off", "no-restricted-globals": "off" },
  },
  {
    // `act(async () => …)`, fake async hosts and `expect` matchers (typed any) are the idiom in
    // tests; the fake bridge rejects with strings as the host does.
    files: ["tests/**"],
    rules: {
      "@typescript-eslint/require-await": "off",
      "@typescript-eslint/no-unsafe-argument": "off",
      "@typescript-eslint/no-unsafe-assignment": "off",
      "@typescript-eslint/no-unsafe-member-access": "off",
      "@typescript-eslint/only-throw-error": "off",
    },
  },
  {
    files: ["*.config.js", "lint/*.js"],
    ...tseslint.configs.disableTypeChecked,
    languageOptions: { ...tseslint.configs.disableTypeChecked.languageOptions, globals: { ...globals.node } },
  },
);
