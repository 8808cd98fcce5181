// A setup to start from when the Photo Album section opens next (for example "Regenerate" elsewhere).
export interface SetupSeed {
  bookingId: string;
  sourceEventIds?: string[];
}

let pending: SetupSeed | null = null;

export function seedNextSetup(seed: SetupSeed): void {
  pending = seed;
}

/** The waiting seed, once. */
export function takeSetupSeed(): SetupSeed | null {
  const seed = pending;
  pending = null;
  return seed;
}
