// Sending a file's bytes to the media library: whole for small files, in chunks with
// progress for large ones.

import { errorText, invoke, JsonText, notify } from "./api.js";

export const kChunkBytes = 512 * 1024;
export const kWholeFileLimit = 2 * 1024 * 1024;

// Each byte value's text followed by a comma, as the four bytes of one little-endian
// number, and the text's length: a byte's text is one write, not made for every element.
const kNumberSlots = new Uint32Array(256);
const kNumberLengths = new Uint8Array(256);
for (let value = 0; value < 256; ++value) {
  const text = `${value},`;
  for (let i = 0; i < text.length; ++i) kNumberSlots[value] |= text.charCodeAt(i) << (8 * i);
  kNumberLengths[value] = text.length;
}
const kEncoder = new TextEncoder();

// Writes the call's JSON object, `fields` and then "bytes" as an array of numbers, once:
// JSON.stringify would write the array one element at a time. The text goes into `buffer`
// when that is large enough, else into a new one.
function callText(fields, bytes, buffer = null) {
  const head = JSON.stringify(fields);
  const start = kEncoder.encode(`${head.slice(0, -1)}${head.length > 2 ? "," : ""}"bytes":[`);
  // At most four characters a byte, each written whole, then "]}".
  const size = start.length + bytes.length * 4 + 2;
  const out = buffer && buffer.length >= size ? buffer : new Uint8Array(size);
  const slots = new DataView(out.buffer, out.byteOffset, out.byteLength);
  out.set(start);
  let at = start.length;
  for (let i = 0; i < bytes.length; ++i) {
    const value = bytes[i];
    slots.setUint32(at, kNumberSlots[value], true);
    at += kNumberLengths[value];
  }
  if (bytes.length > 0) --at;  // the last comma
  out[at++] = 0x5d;  // ]
  out[at++] = 0x7d;  // }
  return new JsonText(out.subarray(0, at));
}

const fileBytes = async (blob) => new Uint8Array(await blob.arrayBuffer());

// The file is read a few chunks at a time: a read costs less a byte the more it reads.
const kReadBytes = 4 * kChunkBytes;

// Answers a function that answers the file's next chunk of kChunkBytes (the last one
// shorter), or null at the end. Each read starts as soon as the one before is in hand, so
// it is usually done by the time its chunks are wanted.
function chunksOf(file) {
  const readAt = (offset) => {
    const read = offset < file.size ? file.slice(offset, Math.min(file.size, offset + kReadBytes)).arrayBuffer() : null;
    read?.catch(() => {});  // heard where it is awaited, or not at all when the upload ends first
    return read;
  };
  let block = new Uint8Array(0);
  let at = 0;
  let nextOffset = 0;
  let reading = readAt(nextOffset);
  return async () => {
    if (at === block.length) {
      if (!reading) return null;
      block = new Uint8Array(await reading);
      at = 0;
      nextOffset += kReadBytes;
      reading = block.length > 0 ? readAt(nextOffset) : null;
      if (block.length === 0) return null;  // the file is shorter than it was when picked
    }
    const chunk = block.subarray(at, Math.min(block.length, at + kChunkBytes));
    at += chunk.length;
    return chunk;
  };
}

// Sends the chunks in file order. The back end appends chunks in the order their calls
// reach it, so only one call is in flight; the next chunk is read and written while it is.
// Their texts take turns in two buffers, one for the call in flight and one for the next:
// a new buffer for each chunk costs more to be handed its memory than to be written.
async function sendChunks(nextChunk, uploadId, total, progress) {
  const buffers = [null, null];
  let count = 0;
  const nextCall = async () => {
    const turn = count++ % 2;
    const bytes = await nextChunk();
    if (!bytes) return null;
    const call = callText({ uploadId }, bytes, buffers[turn]);
    buffers[turn] = new Uint8Array(call.bytes.buffer);
    return call;
  };
  let next = nextCall();
  for (let call = await next; call; call = await next) {
    const sending = invoke("append_media_chunk", call);
    next = nextCall();
    next.catch(() => {});  // heard where it is awaited, or not at all when this call fails first
    progress.update(await sending, total);
  }
}

// Progress is passed on a few times a second, in an animation frame, and the end at once:
// each drawing of it costs the window a repaint, and one a chunk or even one a frame would
// hold up the calls.
const kProgressEveryMs = 200;

function paced(progress) {
  let frame = 0;
  let passedAt = -Infinity;
  let latest = [];
  const pass = (time) => {
    frame = 0;
    passedAt = time;
    progress(...latest);
  };
  return {
    update(sent, total) {
      latest = [sent, total];
      if (sent >= total) {
        this.stop();
        pass(performance.now());
      } else if (!frame && performance.now() - passedAt >= kProgressEveryMs) {
        frame = requestAnimationFrame(pass);
      }
    },
    stop() {
      cancelAnimationFrame(frame);
      frame = 0;
    },
  };
}

export const mediaKind = (file) => (file.type.startsWith("video/") ? "video" : "image");

// Answers the stored MediaItem; `progress(sent, total)` hears as chunks are stored, a few
// times a second, and always once all are.
export async function uploadFile(file, progress) {
  const kind = mediaKind(file);
  const mimeType = file.type || "application/octet-stream";
  if (file.size <= kWholeFileLimit) {
    const item = await invoke("import_media",
      callText({ kind, filename: file.name, mimeType, externalUrl: null }, await fileBytes(file)));
    progress(file.size, file.size);
    return item;
  }
  const nextChunk = chunksOf(file);  // the first read goes on while the upload is opened
  const uploadId = await invoke("begin_media_upload", { kind, filename: file.name, mimeType });
  const shown = paced(progress);
  try {
    await sendChunks(nextChunk, uploadId, file.size, shown);
    return await invoke("finish_media_upload", { uploadId, externalUrl: null });
  } catch (error) {
    shown.stop();
    await invoke("abort_media_upload", { uploadId }).catch((abortError) =>
      notify(`Could not abort the upload of ${file.name}: ${errorText(abortError)}`, "error"));
    throw error;
  }
}
