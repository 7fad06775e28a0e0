#pragma once
// The one way across threads into the GTK main loop: the task runs on the main thread at a
// later turn of the loop, never inside the call. Callable from any thread.

#include <functional>

namespace lumora::shell {

enum class MainTurn {
  next,  // as soon as the loop turns
  idle,  // once the loop has nothing more urgent, so after every `next` task already posted
};

void post_to_main(std::function<void()> task, MainTurn turn = MainTurn::next);

}  // namespace lumora::shell
