// Every ordering of 0 … n−1 by Heap's algorithm, the identity first. Each ordering is handed
// out in one shared array that the next step rearranges: copy it to keep it.

export function* permutations(n: number): Generator<number[]> {
  const a = Array.from({ length: n }, (_, i) => i);
  const c = new Array<number>(n).fill(0);
  const swap = (i: number, j: number) => {
    [a[i], a[j]] = [a[j] ?? 0, a[i] ?? 0];
  };
  yield a;
  let i = 1;
  while (i < n) {
    const ci = c[i] ?? 0;
    if (ci < i) {
      swap(i % 2 === 0 ? 0 : ci, i);
      yield a;
      c[i] = ci + 1;
      i = 1;
    } else {
      c[i] = 0;
      i++;
    }
  }
}

/** Pairs that an ordering puts the wrong way round. */
export function inversions(order: readonly number[]): number {
  let count = 0;
  for (let i = 0; i < order.length; i++) {
    for (let j = i + 1; j < order.length; j++) if ((order[i] ?? 0) > (order[j] ?? 0)) count++;
  }
  return count;
}
