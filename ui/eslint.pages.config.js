// Lint for the client pages' scripts (service/src/*/assets, *.js): plain browser scripts,
// inlined by the service into server-rendered pages under a nonce-only CSP. Run from the
// repository root by `npm run lint:pages`; its paths are relative to the root.
import js from "@eslint/js";
import globals from "globals";

export default [
  {
    basePath: `${import.meta.dirname}/..`,
    files: ["service/src/**/assets/*.js"],
    languageOptions: { ecmaVersion: 2022, sourceType: "script", globals: { ...globals.browser } },
    rules: {
      ...js.configs.recommended.rules,
      // A page inlines several scripts into one global scope: each keeps its names to itself.
      "no-implicit-globals": ["error", { lexicalBindings: true }],
      // The policy allows no eval; a string run as code would fail only in the browser.
      "no-eval": "error",
      "no-implied-eval": "error",
      "no-new-func": "error",
      // Every text from the service or the visitor goes on the page through textContent.
      "no-restricted-properties": [
        "error",
        ...["innerHTML", "outerHTML", "insertAdjacentHTML"].map((property) => ({
          property,
          message: "Put text on the page through textContent or createElement.",
        })),
      ],
      "no-restricted-syntax": [
        "error",
        { selector: "CallExpression[callee.property.name='write'][callee.object.name='document']", message: "Build nodes instead." },
      ],
      eqeqeq: "error",
      "prefer-const": "error",
      "no-var": "error",
    },
  },
];
