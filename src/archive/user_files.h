#pragma once
// Files the user places through a dialog, and the folder-and-write step that every save
// shares (archives, text exports, exported packages).

#include <filesystem>
#include <optional>
#include <string_view>

#include "host/host.h"
#include "util/atomic_file.h"
#include "util/result.h"

namespace lumora {

// The local path the user chose; nothing when the dialog was cancelled; the error text of
// not_a_file_path_error when the choice is not a local file.
Result<std::optional<std::filesystem::path>> ask_open_path(Host& host, const FileDialogRequest& request);
Result<std::optional<std::filesystem::path>> ask_save_path(Host& host, const FileDialogRequest& request);

// Creates the target's parent folder with every missing parent, then writes `contents` as
// the whole file atomically (util/atomic_file.h). When the target exists and is a link,
// the file it leads to is replaced and the link stays, as a user who picked the link
// expects; with `refuse_links_in_folder` no link is followed at all (for paths the
// program confined to a folder) and a link at the target is replaced. The error is the
// file system's text; a folder created before a failed write stays.
Status write_user_file(const std::filesystem::path& target, std::string_view contents,
                       AtomicWriteOptions options = {});

}  // namespace lumora
