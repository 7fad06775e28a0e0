#pragma once
// A Host for tests and the lumora-invoke driver: dialogs are answered from a queue (an
// empty queue cancels), message boxes at once, and every request is recorded.

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace lumora::testing {

struct HostRequest {
  std::string kind;  // "open", "save", "message", "reveal"
  FileDialogRequest dialog;
  std::string text;                 // message
  std::filesystem::path path;       // reveal
};

class ScriptedHost final : public Host {
 public:
  // Queues the answer of the next dialog: a path, a non-file location, or a cancel.
  void queue_path(std::filesystem::path path);
  void queue_location(std::string uri);
  void queue_cancel();
  void set_reveal_error(std::optional<std::string> error);
  void set_webview_version(std::string version);

  // The requests received since the last call, oldest first.
  std::vector<HostRequest> take_requests();

  std::optional<DialogChoice> open_file(const FileDialogRequest& request) override;
  std::optional<DialogChoice> save_file(const FileDialogRequest& request) override;
  void message(const std::string& text) override;
  Status reveal(const std::filesystem::path& file) override;
  std::string webview_version() override;

 private:
  std::optional<DialogChoice> answer(std::string kind, const FileDialogRequest& request);

  std::mutex mutex_;
  std::deque<std::optional<DialogChoice>> answers_;
  std::vector<HostRequest> requests_;
  std::optional<std::string> reveal_error_;
  std::string webview_version_ = "unknown";
};

// The driver's line for one request:
// {"host":{"kind":"open"|"save","filters":[…],"defaultName":…|null,"startDir":…|null}}
// {"host":{"kind":"message","text":…}}   {"host":{"kind":"reveal","path":…}}
std::string host_request_line(const HostRequest& request);

}  // namespace lumora::testing
