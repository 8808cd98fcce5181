// Writing the report's files into one folder the user picks, through the desktop host.
import { hasHost } from "../../../host";
import { DESKTOP_ONLY, openFolderDialog, writeFileInto } from "../../../host/files";
import { bytesOf } from "../../../lib/base64";

export interface ReportFile {
  file_name: string;
  content_base64: string;
}

/** The toast after saving: one file by name, several by count and folder. Null when cancelled. */
export async function saveReportFiles(files: ReportFile[]): Promise<string | null> {
  if (!hasHost()) throw new Error(DESKTOP_ONLY);
  const folder = await openFolderDialog();
  if (folder === null) return null;
  for (const f of files) await writeFileInto(folder, f.file_name, bytesOf(f.content_base64));
  const dir = folder.replace(/\/+$/, "");
  const folderName = dir.split("/").filter(Boolean).pop() ?? dir;
  return files.length === 1 ? `Saved ${files[0]!.file_name}` : `Saved ${files.length} files to ${folderName}`;
}
