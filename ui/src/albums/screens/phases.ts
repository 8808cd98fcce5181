// What the picker says while an album is being generated.
import type { GenerationPhase } from "./generateAlbum";

export const PHASE_TEXT: Record<GenerationPhase, string> = {
  analyze: "Reviewing your photos for story, tone, and composition.",
  layout: "Designing spreads and page layouts. Usually under a minute — keep this window open.",
};

export const ANALYSING_TEXT = "Photos are being analyzed — layout unlocks when ready";
