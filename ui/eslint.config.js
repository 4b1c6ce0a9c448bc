// Lint rules of the web screens: the recommended JavaScript rules, typescript-eslint's rules that
// read the types (with the project's own tsconfig), the hooks rules (Preact's hooks follow
// React's), no import cycle between modules, and nothing that Prettier already decides.
import js from "@eslint/js";
import prettier from "eslint-config-prettier";
import { createNodeResolver, importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
  },
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: globals.browser },
    plugins: { "react-hooks": reactHooks, "import-x": importX },
    settings: {
      // The modules an import leads to are TypeScript too, read with the same parser.
      "import-x/extensions": [".ts", ".tsx", ".js"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [createNodeResolver({ extensions: [".ts", ".tsx", ".js"] })],
    },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "import-x/no-cycle": "error",
      // The channel's failures are texts (a message string) or a CommandError, by its contract:
      // the native side and the pages' failure texts rely on both.
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/prefer-promise-reject-errors": "off",
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_" },
      ],
    },
  },
  // The tests' fakes answer in promises as the native side does, from loosely typed arguments.
  {
    files: ["**/*.test.{ts,tsx}", "testing/**", "screens/main/test_store.ts"],
    rules: {
      "@typescript-eslint/require-await": "off",
      "@typescript-eslint/no-unsafe-assignment": "off",
    },
  },
  // The configuration files are plain JavaScript outside the project: no type information.
  { files: ["**/*.js"], ...tseslint.configs.disableTypeChecked },
  prettier,
);
