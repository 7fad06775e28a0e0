#include "commands/package_files.h"

namespace lumora::commands {

Result<Reply> reveal_in_folder(CommandContext& call) {
  LUMORA_TRY(const auto path, call.args.text("path"));
  (void)path;
  return not_available(call.name);
}

Result<Reply> save_export(CommandContext& call) {
  LUMORA_TRY(const auto bytes, call.args.bytes("bytes"));
  (void)bytes;
  LUMORA_TRY(const auto suggested_name, call.args.text("suggestedName"));
  (void)suggested_name;
  return not_available(call.name);
}

}  // namespace lumora::commands
