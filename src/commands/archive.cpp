#include "commands/archive.h"

namespace lumora::commands {

Result<Reply> save_archive(CommandContext& call) {
  LUMORA_TRY(const auto req, call.args.any("req"));
  (void)req;
  return not_available(call.name);
}

Result<Reply> save_text(CommandContext& call) {
  LUMORA_TRY(const auto req, call.args.any("req"));
  (void)req;
  return not_available(call.name);
}

Result<Reply> open_archive(CommandContext& call) {
  (void)call;
  return not_available(call.name);
}

}  // namespace lumora::commands
