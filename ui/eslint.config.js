// The page's lint: the TypeScript rules and the rules of React hooks, over the page, its tests
// and the journeys.
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist", "test-output", "node_modules"] },
  tseslint.configs.recommended,
  reactHooks.configs.flat.recommended,
  {
    // The command contract writes "no arguments" as the empty object type, and tells commands
    // whose arguments may all be left out by `{} extends` their arguments.
    files: ["src/contract.ts", "src/api.ts"],
    rules: { "@typescript-eslint/no-empty-object-type": ["error", { allowObjectTypes: "always" }] },
  },
);
