// Writing the report's files into one folder the user picks, through the desktop host.
import { hasHost, invoke } from "../../../host";
import { bytesOf, DESKTOP_ONLY } from "../../bookings/share/desktopFiles";

export interface ReportFile {
  file_name: string;
  content_base64: string;
}

/** The toast after saving: one file by name, several by count and folder. Null when cancelled. */
export async function saveReportFiles(files: ReportFile[]): Promise<string | null> {
  if (!hasHost()) throw new Error(DESKTOP_ONLY);
  const folder = await invoke("open_folder_dialog", {});
  if (typeof folder !== "string" || folder === "") return null;
  const dir = folder.replace(/\/+$/, "");
  for (const f of files) {
    // A name from the service never leaves the chosen folder.
    const name = f.file_name.replace(/[/\\]/g, "-");
    await invoke("write_binary_file", { path: `${dir}/${name}`, data: Array.from(bytesOf(f.content_base64)) });
  }
  const folderName = dir.split("/").filter(Boolean).pop() ?? dir;
  return files.length === 1 ? `Saved ${files[0]!.file_name}` : `Saved ${files.length} files to ${folderName}`;
}
