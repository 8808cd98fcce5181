import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// Served from memory on app://localhost/ by the host, so every asset address stays relative.
export default defineConfig({
  base: "./",
  plugins: [react()],
  build: { outDir: "dist", emptyOutDir: true, sourcemap: false, chunkSizeWarningLimit: 1024 },
  test: { environment: "jsdom", include: ["tests/**/*.test.ts", "tests/**/*.test.tsx"] },
});
