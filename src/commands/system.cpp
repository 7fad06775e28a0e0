/*
 * Answers get_system_info with the platform readings, the host's webview version and the data and
 * output directories as one JSON object.
 */
#include "commands/system.h"

#include "app/system_info.h"

namespace lumora::commands {

Result<Reply> get_system_info(CommandContext& call) {
  SystemReadings readings = read_system();
  readings.webview_version = call.host.webview_version();
  return Reply::from_json_text(system_info_json(system_info_from(readings, call.state.data_dir, call.state.output_dir)));
}

}  // namespace lumora::commands
