// Sending a file's bytes to the media library: whole for small files, in chunks with
// progress for large ones.

import { invoke, notify, errorText } from "./api.js";

export const kChunkBytes = 512 * 1024;
export const kWholeFileLimit = 2 * 1024 * 1024;

const byteList = async (blob) => Array.from(new Uint8Array(await blob.arrayBuffer()));

export const mediaKind = (file) => (file.type.startsWith("video/") ? "video" : "image");

// Answers the stored MediaItem; `progress(sent, total)` hears after each chunk.
export async function uploadFile(file, progress) {
  const kind = mediaKind(file);
  const mimeType = file.type || "application/octet-stream";
  if (file.size <= kWholeFileLimit) {
    const item = await invoke("import_media", { kind, filename: file.name, mimeType, bytes: await byteList(file), externalUrl: null });
    progress(file.size, file.size);
    return item;
  }
  const uploadId = await invoke("begin_media_upload", { kind, filename: file.name, mimeType });
  try {
    for (let offset = 0; offset < file.size; offset += kChunkBytes) {
      const end = Math.min(file.size, offset + kChunkBytes);
      await invoke("append_media_chunk", { uploadId, bytes: await byteList(file.slice(offset, end)) });
      progress(end, file.size);
    }
    return await invoke("finish_media_upload", { uploadId, externalUrl: null });
  } catch (error) {
    await invoke("abort_media_upload", { uploadId }).catch((abortError) =>
      notify(`Could not abort the upload of ${file.name}: ${errorText(abortError)}`, "error"));
    throw error;
  }
}
