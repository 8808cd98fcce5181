// A short two-tone chime for notifications that arrive while the window has focus.

let ctx: AudioContext | null = null;

/** Creates the audio context early so the first chime is not lost to a suspended context. */
export function prepareChime(): void {
  try {
    ctx ??= new AudioContext();
  } catch {
    ctx = null;
  }
}

function tone(ac: AudioContext, freq: number, start: number, duration: number, gain: number): void {
  const osc = ac.createOscillator();
  const g = ac.createGain();
  osc.type = "sine";
  osc.frequency.value = freq;
  const t0 = ac.currentTime + start;
  g.gain.setValueAtTime(0.0001, t0);
  g.gain.linearRampToValueAtTime(gain, t0 + 0.018);
  g.gain.exponentialRampToValueAtTime(0.0001, t0 + duration);
  osc.connect(g).connect(ac.destination);
  osc.start(t0);
  osc.stop(t0 + duration + 0.02);
}

export function playChime(): void {
  prepareChime();
  if (!ctx) return;
  if (ctx.state === "suspended") void ctx.resume().catch(() => {});
  tone(ctx, 880, 0, 0.16, 0.06);
  tone(ctx, 1174.66, 0.11, 0.22, 0.05);
}
