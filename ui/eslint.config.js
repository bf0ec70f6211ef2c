// The web application's lint rules: typescript-eslint, the rules of hooks, and the one-way
// layering of src/ (docs/architecture.md, "Layering of ui/src/").
import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import importPlugin from "eslint-plugin-import";
import globals from "globals";

const services = ["components", "api", "daemon", "stores", "i18n", "lib", "shell", "test"].map((d) => `./src/${d}`);
const belowApp = ["./src/windows", "./src/screens", "./src/features", ...services];

// Each zone: files under `target` may not import from `from`.
const zones = [
  { target: belowApp, from: "./src/app", message: "app/ composes; nothing outside it imports it." },
  { target: "./src/screens", from: "./src/windows", message: "A screen never imports a window's folder." },
  { target: "./src/windows", from: "./src/screens", message: "A window never imports a screen's folder." },
  { target: "./src/features", from: ["./src/windows", "./src/screens"], message: "Features sit below windows and screens." },
  { target: services, from: ["./src/windows", "./src/screens", "./src/features"], message: "Services import none of the folders above them." },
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
    plugins: { "react-hooks": reactHooks, import: importPlugin },
    settings: { "import/resolver": { node: { extensions: [".ts", ".tsx", ".js"] } } },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "import/no-restricted-paths": ["error", { zones }],
      // A timer read by its own callback before it is set is not a constant.
      "prefer-const": ["error", { ignoreReadBeforeAssign: true }],
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_", caughtErrors: "none" }],
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/**/*.test.{ts,tsx}"],
    rules: { "import/no-restricted-paths": ["error", { zones: [...zones, frameStoreZone] }] },
  },
  {
    files: ["tests/**/*.{ts,mjs}", "scripts/**/*.mjs", "vite/**/*.ts", "*.config.{ts,js}"],
    languageOptions: { globals: globals.node },
  },
);
