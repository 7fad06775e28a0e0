/*
 * Copies the task to the heap and adds a one-shot GLib idle source, at default priority for `next`
 * or idle priority for `idle`; GLib deletes the copy afterwards.
 */
#include "shell/gtk/main_thread.h"

#include <glib.h>

namespace lumora::shell {

void post_to_main(std::function<void()> task, MainTurn turn) {
  auto* heap = new std::function<void()>(std::move(task));
  g_idle_add_full(
      turn == MainTurn::idle ? G_PRIORITY_DEFAULT_IDLE : G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace lumora::shell
