/** 45 → "45mins", 60 → "1hr", 150 → "2hrs 30mins". */
export function durationLabel(minutes: number): string {
  if (minutes < 60) return `${minutes}mins`;
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  return `${h}${h === 1 ? "hr" : "hrs"}${m > 0 ? ` ${m}mins` : ""}`;
}
