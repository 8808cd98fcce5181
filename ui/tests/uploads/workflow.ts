// A scripted host and service for whole uploads: photos compress into a temporary folder,
// the service hands out addresses for whatever it is asked, and every call is recorded.
import { MB, road, type Road } from "./harness";
import type { UploadRequest } from "../../src/uploads/session";
import type { PickedFile } from "../../src/uploads/types";

export const TEMP = "/tmp/pelgo_uploads";

const base = (p: string) => p.slice(p.lastIndexOf("/") + 1).replace(/\.[^.]*$/, "");

export function studio(galleryFiles: string[] = []): Road & { cleaned: () => string[] } {
  const r = road({
    read_image_metadata_cmd: () => ({ width: 6000, height: 4000, orientation: "landscape", captured_at: "2026-01-02T10:00:00", camera_id: "cam" }),
    compress_to_temp: (a) => ({ temp_path: `${TEMP}/${base(String(a.filePath))}_1.jpg`, size: 2 * MB, original_path: a.filePath }),
    compress_proof_to_temp: (a) => ({ temp_path: `${TEMP}/${base(String(a.filePath))}_proof_1.jpg`, size: MB, original_path: a.filePath }),
    make_renditions_to_temp: (a) => ["small", "large"].map((name) => ({ name, temp_path: `${TEMP}/${base(String(a.filePath))}_r-${name}.jpg` })),
    upload_video_tus: () => ({ success: true }),
    upload_video_simple: () => ({ success: true }),
    path_exists: () => true,
  });
  let session = 0;
  r.routes["/selections/g1"] = () => ({ _id: "g1", files: galleryFiles.map((file_name) => ({ file_name })), edited_files: [] });
  r.routes["/uploads/presign"] = (b) => {
    const id = typeof b.upload_id === "string" ? b.upload_id : `S${++session}`;
    return {
      upload_id: id,
      event_id: "g1",
      booking_id: "b1",
      booking_code: "CODE",
      files: (b.files as { name: string }[]).map((f) => ({
        name: f.name,
        presigned_url: `http://storage.test/${f.name}`,
        storage_key: `k/${f.name}`,
        expires_at: "2999-01-01T00:00:00Z",
      })),
      rejected_files: [],
    };
  };
  r.routes["/uploads/files/check"] = () => ({ uploaded: [] });
  r.routes["/uploads/renditions/presign"] = (b) => ({
    files: (b.storage_keys as string[]).map((storage_key) => ({
      storage_key,
      renditions: ["small", "large"].map((name) => ({ name, presigned_url: `http://storage.test/r/${name}/${storage_key}` })),
    })),
  });
  r.routes["/uploads/video/direct-upload"] = (b) => {
    const f = b.file as { name: string };
    return {
      stream_uid: `stream-${f.name}`,
      upload_url: `http://video.test/tus/${f.name}`,
      tus_threshold_bytes: 100 * MB,
      upload_id: `V-${String(b.upload_type)}`,
      event_id: "g1",
      booking_id: "b1",
    };
  };
  r.routes["/uploads/multipart/initiate"] = (b) => {
    const f = b.file as { name: string };
    return { upload_id: `mp-${f.name}`, storage_key: `k/${f.name}`, part_size: 100 * MB, event_id: "g1" };
  };
  r.routes["/uploads/multipart/part-url"] = (b) => ({ presigned_url: `http://storage.test/part/${String(b.part_number)}` });
  r.host.handlers.upload_file_part = (a) => ({ success: true, etag: `etag-${String(a.offset)}` });
  return { ...r, cleaned: () => r.calls("cleanup_temp_files").flatMap((a) => a.paths as string[]) };
}

export function photos(n: number, folder = "/shoot"): PickedFile[] {
  return Array.from({ length: n }, (_, i) => ({
    name: `IMG_${String(i + 1).padStart(4, "0")}.jpg`,
    path: `${folder}/IMG_${String(i + 1).padStart(4, "0")}.jpg`,
    size: 8 * MB,
  }));
}

export function request(filePaths: PickedFile[], over: Partial<UploadRequest> = {}): UploadRequest {
  return {
    filePaths,
    clientId: "c1",
    clientName: "Ada Obi",
    bookingId: "b1",
    bookingName: "Wedding",
    eventId: "g1",
    eventName: "Ceremony",
    uploadType: "selection",
    studioName: "Lens Studio",
    watermarkEnabled: true,
    showPelgoLogo: false,
    ...over,
  };
}
