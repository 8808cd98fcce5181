// Bytes to base64 text and back, for files that travel inside JSON.

export function base64Of(bytes: Uint8Array): string {
  let s = "";
  // Chunks keep the spread argument list within the engine's limit.
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

export function bytesOf(base64: string): Uint8Array {
  return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
}
