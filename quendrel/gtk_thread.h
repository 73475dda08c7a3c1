#pragma once
// GTK runs on a thread of its own inside the library, so a game's loop never waits for the
// browser. Every GTK call is made on that thread: the exported functions hand it tasks, most
// of them without waiting, and wait (with a time limit) only when they need an answer.
#include <chrono>
#include <functional>

namespace quendrel {

// Starts the GTK thread once (on the X11 backend only); false when there is no X11 display
// or GTK cannot start on it. Later calls give the first answer.
bool start_gtk();
bool gtk_running();

// Runs task on the GTK thread later; nothing when GTK is not running.
void post(std::function<void()> task);
// A task that finishes some time after it was run: it calls finish once, at once or from a
// callback of the work it started.
using FinishingTask = std::function<void(std::function<void()> finish)>;
// Runs task on the GTK thread and waits until it has finished or the limit has passed; false
// then (or when GTK is not running). The task must own what it uses: it may run or finish
// after a timeout.
bool run_until_finished(FinishingTask task, std::chrono::milliseconds limit);
// Runs task on the GTK thread and waits until it has run; as run_until_finished.
bool run_and_wait(std::function<void()> task,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace quendrel
