// Picked or liked file names as text for the photographer's editing tool's search box.
import { localKeys } from "../../service/keys";
import { localGet, localSet } from "../../service/store";

export type CopyFormat = "comma" | "space";

export const COPY_FORMATS: readonly { value: CopyFormat; label: string; description: string }[] = [
  { value: "comma", label: "Comma", description: "comma-separated" },
  { value: "space", label: "Space", description: "space-separated" },
];

export function readCopyFormat(): CopyFormat {
  return localGet(localKeys.copyFileNamesFormat) === "space" ? "space" : "comma";
}

export function storeCopyFormat(format: CopyFormat): void {
  localSet(localKeys.copyFileNamesFormat, format);
}

/** The name without folder and without its extension (from the last dot on, unless the dot leads the name). */
export function nameStem(name: string): string {
  const file = (name.split(/[\\/]/).pop() ?? "").trim();
  const dot = file.lastIndexOf(".");
  return dot > 0 ? file.slice(0, dot) : file;
}

export function joinNames(names: readonly string[], format: CopyFormat): string {
  return names.map(nameStem).join(format === "comma" ? ", " : " ");
}

export type NameKind = "file names" | "liked file names";

export function copiedMessage(n: number, kind: NameKind, format: CopyFormat, email?: string): string {
  const how = COPY_FORMATS.find((f) => f.value === format)?.description ?? "";
  return `${n} ${kind} copied${email ? ` for ${email}` : ""} (${how})`;
}
