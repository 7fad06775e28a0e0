#pragma once
// Native dialogs, shown on the main thread without blocking it: the answer arrives through
// a callback once the user has closed the dialog. Shared by GtkHost (whose callers wait on
// a worker thread) and the dialog plugin (which answers the page's call).
//
// REQUIRES: called on the main thread; `done` is called there exactly once.

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "host/host.h"

namespace lumora::shell {

enum class ChooserKind { open_file, save_file, choose_folder };

// A filter by media type ("image/*", "video/mp4"), the form a web page's file input asks in.
struct MediaTypeFilter {
  std::string name;
  std::vector<std::string> types;
};

struct ChooserSpec {
  ChooserKind kind = ChooserKind::open_file;
  std::string title;
  FileDialogRequest request;  // filters, default name (save), starting folder
  bool multiple = false;      // open only
  std::vector<MediaTypeFilter> media_type_filters;  // after the request's own filters
};

// Empty on cancel.
void show_file_chooser(GtkWindow* parent, ChooserSpec spec, std::function<void(std::vector<DialogChoice>)> done);

enum class MessageKind { info, warning, error };
enum class MessageButtons { ok, ok_cancel, yes_no };

struct MessageSpec {
  std::string text;
  std::string title;
  MessageKind kind = MessageKind::info;
  MessageButtons buttons = MessageButtons::ok;
};

// `accepted` is true when the user chose Ok or Yes.
void show_message(GtkWindow* parent, MessageSpec spec, std::function<void(bool accepted)> done);

}  // namespace lumora::shell
