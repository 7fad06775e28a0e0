/*
 * Declares the four handlers of a chunked upload: begin, append chunk, finish and abort.
 */
#pragma once
// Chunked media uploads.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> begin_media_upload(CommandContext& call);
Result<Reply> append_media_chunk(CommandContext& call);
Result<Reply> finish_media_upload(CommandContext& call);
Result<Reply> abort_media_upload(CommandContext& call);

}  // namespace lumora::commands
