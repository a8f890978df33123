// The front end's lint: ESLint's and typescript-eslint's recommended rules, and the rules of hooks.
// Formatting is Prettier's (prettier.config.js), so no rule here is about layout.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["node_modules/**", "e2e/reference/**", "gallery/pictures/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    // The e2e suites run in Node: their useX helpers are Vitest fixtures, not hooks.
    files: ["src/**/*.{ts,tsx}", "gallery/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
    },
  },
);
