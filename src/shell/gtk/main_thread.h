#pragma once
// The one way across threads into the GTK main loop: the task runs on the main thread at
// the next turn of the loop. Callable from any thread.

#include <functional>

namespace lumora::shell {

void post_to_main(std::function<void()> task);

}  // namespace lumora::shell
