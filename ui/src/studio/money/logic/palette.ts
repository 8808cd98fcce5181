// The colours a bucket or an expense category can take.
export const PALETTE: readonly { color: string; name: string }[] = [
  { color: "#EF6461", name: "Red" },
  { color: "#F2A65A", name: "Amber" },
  { color: "#F4D35E", name: "Yellow" },
  { color: "#6A9C89", name: "Green" },
  { color: "#4C86A8", name: "Blue" },
  { color: "#7B6FD6", name: "Purple" },
  { color: "#D66BA0", name: "Pink" },
  { color: "#8B8D98", name: "Gray" },
];
