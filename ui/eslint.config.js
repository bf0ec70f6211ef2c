// The web application's lint rules: typescript-eslint, the rules of hooks, and the one-way
// layering of src/ (docs/architecture.md, "Layering of ui/src/").
import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import importPlugin from "eslint-plugin-import";
import globals from "globals";
import effectCleanup from "./eslint/effectCleanup.js";

// The layers from the top: a file may import its own folder and the rows below its own, never a
// row above, never sideways between the two folders of one row (docs/architecture.md, "Layering of
// ui/src/"). test/ holds the tests' helpers and sits beside the services.
const layers = [
  ["app"],
  ["windows", "screens"],
  ["features"],
  ["components"],
  ["daemon"],
  ["stores"],
  ["api"],
  ["i18n"],
  ["lib"],
  ["shell"],
];
const dir = (d) => `./src/${d}`;

// Each zone: files under `target` may not import from `from`.
const zones = [
  ...layers.slice(1).flatMap((row, i) =>
    row.map((folder) => ({
      target: dir(folder),
      from: layers.slice(0, i + 1).flat().map(dir),
      message: `${folder}/ sits below ${layers.slice(0, i + 1).flat().join(", ")}: imports go down the layers only.`,
    })),
  ),
  { target: "./src/screens", from: "./src/windows", message: "A screen never imports a window's folder." },
  { target: "./src/windows", from: "./src/screens", message: "A window never imports a screen's folder." },
  { target: "./src/test", from: ["./src/app", "./src/windows", "./src/screens", "./src/features"], message: "The tests' helpers sit beside the services." },
];

// Replacing store members at will is for the daemon handlers and the frame; tests stand in for them.
const frameStoreZone = {
  target: ["./src/windows", "./src/screens", "./src/features", "./src/components", "./src/api", "./src/i18n", "./src/lib", "./src/shell"],
  from: "./src/stores/frameStore.ts",
  message: "Only the daemon handlers and the frame change the store at will; use appStore's actions and group updates.",
};

export default tseslint.config(
  { linterOptions: { reportUnusedDisableDirectives: "error" } },
  { ignores: ["dist/**", "node_modules/**", "test-results/**", "playwright-report/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["src/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks, import: importPlugin, corvane: { rules: { "effect-cleanup": effectCleanup } } },
    settings: {
      "import/resolver": { node: { extensions: [".ts", ".tsx", ".js"] } },
      "import/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
    },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "corvane/effect-cleanup": "error",
      // zod only through lib/zod.ts, which sets it jitless before its first parse.
      "@typescript-eslint/no-restricted-imports": ["error", { paths: [{ name: "zod", allowTypeImports: true, message: "Import z from lib/zod: it is set jitless there." }] }],
      "import/no-restricted-paths": ["error", { zones }],
      // A circle of imports has no bottom to read it from; dynamic imports count too.
      "import/no-cycle": ["error", { ignoreExternal: true }],
      // A timer read by its own callback before it is set is not a constant.
      "prefer-const": ["error", { ignoreReadBeforeAssign: true }],
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_", caughtErrors: "none" }],
    },
  },
  // The project's types for the rules that need them; the layering test's planted files are not
  // part of the project, and are read without them.
  {
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/**/probe.{ts,tsx}", "src/**/probe.test.{ts,tsx}", "src/**/plantedCircle*.ts"],
    languageOptions: { parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname } },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/**/*.test.{ts,tsx}"],
    rules: { "import/no-restricted-paths": ["error", { zones: [...zones, frameStoreZone] }] },
  },
  { files: ["src/lib/zod.ts"], rules: { "@typescript-eslint/no-restricted-imports": "off" } },
  {
    files: ["tests/**/*.{ts,mjs}", "scripts/**/*.mjs", "vite/**/*.ts", "*.config.{ts,js}", "eslint/**/*.js"],
    languageOptions: { globals: globals.node },
  },
);
