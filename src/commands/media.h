/*
 * Declares the nine media library handlers, covering listing and importing items, linking them to
 * projects, and setting their external URL or folder.
 */
#pragma once
// The shared media library.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> list_media(CommandContext& call);
Result<Reply> list_project_media(CommandContext& call);
Result<Reply> import_media(CommandContext& call);
Result<Reply> get_media_data_url(CommandContext& call);
Result<Reply> set_media_external_url(CommandContext& call);
Result<Reply> delete_media(CommandContext& call);
Result<Reply> add_project_media(CommandContext& call);
Result<Reply> remove_project_media(CommandContext& call);
Result<Reply> set_media_folder(CommandContext& call);

}  // namespace lumora::commands
