// Transfer speed for display, smoothed so it does not jump with every progress event.

export const SPEED_SAMPLE_MS = 300;

export class SpeedMeter {
  private lastAt: number | null = null;
  private lastBytes = 0;
  private estimate = 0;

  /** Bytes per second; 0 until a first sample. */
  get bytesPerSecond(): number {
    return this.estimate;
  }

  /** Takes a sample when at least 0.3 s passed since the last one; answers whether the estimate changed. */
  update(sentBytes: number, now: number): boolean {
    if (this.lastAt === null || sentBytes < this.lastBytes) {
      this.lastAt = now;
      this.lastBytes = sentBytes;
      return false;
    }
    const elapsed = now - this.lastAt;
    if (elapsed < SPEED_SAMPLE_MS) return false;
    const sample = ((sentBytes - this.lastBytes) * 1000) / elapsed;
    this.estimate = 0.7 * this.estimate + 0.3 * sample;
    this.lastAt = now;
    this.lastBytes = sentBytes;
    return true;
  }

  reset(): void {
    this.lastAt = null;
    this.lastBytes = 0;
    this.estimate = 0;
  }
}
