// The ranker's weights and a studio's style profile (its own weights and template liking).

export interface RankerWeights {
  crop: number;
  order: number;
  balance: number;
  importance: number;
  faceCrop: number;
  faceGutter: number;
  sceneMix: number;
  detailPair: number;
  matted: number;
  onePage: number;
  affinity: number;
}

export const DEFAULT_WEIGHTS: Readonly<RankerWeights> = {
  crop: 1,
  order: 0.08,
  balance: 0.05,
  importance: 0.9,
  faceCrop: 1.5,
  faceGutter: 1.5,
  sceneMix: 0.35,
  detailPair: 0.2,
  matted: 0.12,
  onePage: 0.3,
  affinity: 0.35,
};

/** Reported with the editor's layout actions. */
export const RANKER_VERSION = 2;

export interface StyleProfile {
  weights?: Partial<Record<keyof RankerWeights, number>>;
  template_affinity?: Record<string, number>;
}

export interface Ranking {
  weights: RankerWeights;
  affinity: (templateId: string) => number;
}

const finite = (n: unknown): n is number => typeof n === "number" && Number.isFinite(n);

/** Default weights overridden by whatever finite values the profile gives. */
export function rankingFor(style?: StyleProfile): Ranking {
  const weights = { ...DEFAULT_WEIGHTS };
  for (const key of Object.keys(weights) as (keyof RankerWeights)[]) {
    const v = style?.weights?.[key];
    if (finite(v)) weights[key] = v;
  }
  const liking = style?.template_affinity ?? {};
  const affinity = (id: string) => {
    const v = Object.hasOwn(liking, id) ? liking[id] : undefined;
    return finite(v) ? v : 0;
  };
  return { weights, affinity };
}
