// Bounded parallel work over a list, and the hand-over of finished items in ordered runs.

/** `workers` loops take items in order until none is left or `stopped()` says so. */
export async function runWorkers<T>(
  items: readonly T[],
  workers: number,
  work: (item: T, index: number) => Promise<void>,
  stopped: () => boolean = () => false,
): Promise<void> {
  let next = 0;
  const loop = async () => {
    while (next < items.length && !stopped()) {
      const index = next++;
      await work(items[index] as T, index);
    }
  };
  await Promise.all(Array.from({ length: Math.min(workers, items.length) }, loop));
}

/**
 * Collects results that finish in any order and hands them on in their original order, in
 * runs of `runSize`: a run goes out whenever that many consecutive results from the next
 * unsent position are ready, and `finish` sends the rest whatever its length. Runs are
 * handed to `send` one after another, never two at once.
 */
export class OrderedRuns<T> {
  private readonly ready = new Map<number, T>();
  private nextUnsent = 0;
  private chain: Promise<void> = Promise.resolve();

  constructor(
    private readonly runSize: number,
    private readonly send: (run: T[]) => Promise<void>,
  ) {}

  put(index: number, result: T): void {
    this.ready.set(index, result);
    while (this.countReady() >= this.runSize) this.dispatch(this.runSize);
  }

  /** Sends what is left and resolves when every run has been handled. */
  async finish(): Promise<void> {
    const rest = this.countReady();
    if (rest > 0) this.dispatch(rest);
    await this.chain;
  }

  private countReady(): number {
    let n = 0;
    while (this.ready.has(this.nextUnsent + n)) n += 1;
    return n;
  }

  private dispatch(length: number): void {
    const run: T[] = [];
    for (let i = 0; i < length; i++) {
      run.push(this.ready.get(this.nextUnsent) as T);
      this.ready.delete(this.nextUnsent);
      this.nextUnsent += 1;
    }
    this.chain = this.chain.then(() => this.send(run));
  }
}
