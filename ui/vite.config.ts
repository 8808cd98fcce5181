import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The entry chunk is loaded by index.html; a lazy chunk that imports from it must not preload
// it again, which would fetch and compile its 270 kB a second time during start-up.
const ENTRY_CHUNK = /^assets\/entry-[\w-]+\.js$/;

// Served from memory on app://localhost/ by the host, so every asset address stays relative.
export default defineConfig({
  base: "./",
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: false,
    chunkSizeWarningLimit: 1024,
    rolldownOptions: { output: { entryFileNames: "assets/entry-[hash].js" } },
    modulePreload: { resolveDependencies: (_file, deps) => deps.filter((d) => !ENTRY_CHUNK.test(d)) },
  },
  test: { environment: "jsdom", include: ["tests/**/*.test.ts", "tests/**/*.test.tsx"], setupFiles: ["tests/setup.ts"] },
});
