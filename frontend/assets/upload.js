// Sending a file's bytes to the media library: whole for small files, in chunks with
// progress for large ones.

import { invoke, notify, errorText } from "./api.js";

export const kChunkBytes = 512 * 1024;
export const kWholeFileLimit = 2 * 1024 * 1024;

// The text of each byte value followed by a comma, four slots a value, and its length:
// a byte's text is copied from here instead of being made for every element.
const kNumberTexts = new Uint8Array(256 * 4);
const kNumberLengths = new Uint8Array(256);
for (let value = 0; value < 256; ++value) {
  const text = `${value},`;
  for (let i = 0; i < text.length; ++i) kNumberTexts[value * 4 + i] = text.charCodeAt(i);
  kNumberLengths[value] = text.length;
}
const kEncoder = new TextEncoder();

// The UTF-8 text of the call's JSON object: `fields` and then "bytes" as an array of numbers.
function callText(fields, bytes) {
  const head = JSON.stringify(fields);
  const start = kEncoder.encode(`${head.slice(0, -1)}${head.length > 2 ? "," : ""}"bytes":[`);
  // At most four characters a byte, and three spare for the last whole-slot copy.
  const out = new Uint8Array(start.length + bytes.length * 4 + 3 + 2);
  out.set(start);
  let at = start.length;
  for (let i = 0; i < bytes.length; ++i) {
    const slot = bytes[i] * 4;
    out[at] = kNumberTexts[slot];
    out[at + 1] = kNumberTexts[slot + 1];
    out[at + 2] = kNumberTexts[slot + 2];
    out[at + 3] = kNumberTexts[slot + 3];
    at += kNumberLengths[bytes[i]];
  }
  if (bytes.length > 0) --at;  // the last comma
  out[at++] = 0x5d;  // ]
  out[at++] = 0x7d;  // }
  return out.subarray(0, at);
}

// Calls `command` with `fields` and the bytes. The shell's invoke would write the arguments
// with JSON.stringify, one array element at a time; the call's text is written here once
// and goes to the same command channel, answered as invoke answers.
async function invokeWithBytes(command, fields, bytes) {
  const response = await fetch(`ipc://localhost/${encodeURIComponent(command)}`, {
    method: "POST",
    body: callText(fields, bytes),
    headers: { "Content-Type": "application/json" },
  });
  const text = await response.text();
  const value = text === "" ? null : JSON.parse(text);
  if (!response.ok) throw value;
  return value;
}

const fileBytes = async (blob) => new Uint8Array(await blob.arrayBuffer());

export const mediaKind = (file) => (file.type.startsWith("video/") ? "video" : "image");

// Answers the stored MediaItem; `progress(sent, total)` hears after each chunk.
export async function uploadFile(file, progress) {
  const kind = mediaKind(file);
  const mimeType = file.type || "application/octet-stream";
  if (file.size <= kWholeFileLimit) {
    const item = await invokeWithBytes("import_media", { kind, filename: file.name, mimeType, externalUrl: null },
      await fileBytes(file));
    progress(file.size, file.size);
    return item;
  }
  const uploadId = await invoke("begin_media_upload", { kind, filename: file.name, mimeType });
  try {
    for (let offset = 0; offset < file.size; offset += kChunkBytes) {
      const end = Math.min(file.size, offset + kChunkBytes);
      await invokeWithBytes("append_media_chunk", { uploadId }, await fileBytes(file.slice(offset, end)));
      progress(end, file.size);
    }
    return await invoke("finish_media_upload", { uploadId, externalUrl: null });
  } catch (error) {
    await invoke("abort_media_upload", { uploadId }).catch((abortError) =>
      notify(`Could not abort the upload of ${file.name}: ${errorText(abortError)}`, "error"));
    throw error;
  }
}
