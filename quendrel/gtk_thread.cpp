/*
 * Runs GTK's main loop on a detached thread of its own and hands closures to it. start_gtk starts
 * that thread once, only when DISPLAY is set, and blocks until gtk_init_check answers; g_running
 * holds the result. post queues a task as a one-shot idle source, and run_until_finished and
 * run_and_wait post one and block the caller until it signals or the limit passes. Posting and
 * waiting do nothing when GTK is not running.
 */
#include "quendrel/gtk_thread.h"

#include <gtk/gtk.h>

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace quendrel {

namespace {

// Settled by the first start_gtk() and never changed after: read without a lock once the
// start has finished.
std::once_flag g_start_once;
bool g_running = false;

gboolean run_task(gpointer data) {
    // Takes back ownership of the function allocated in post, so it is deleted once it has run.
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    (*task)();
    return G_SOURCE_REMOVE;
}

void start() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    std::promise<bool> started;
    std::future<bool> answer = started.get_future();
    // The thread is never joined: the library is not unloaded while the process runs, and the
    // process end stops it.
    std::thread([&started] {
        // Only X11 is allowed, so a Wayland-only session fails gtk_init_check.
        gdk_set_allowed_backends("x11");
        const bool ok = gtk_init_check(nullptr, nullptr);
        // The answer is set before gtk_main, which never returns; after this the thread must not
        // touch started, which dies when start() returns.
        started.set_value(ok);
        if (ok) gtk_main();
    }).detach();
    g_running = answer.get();
}

} // namespace

bool start_gtk() {
    std::call_once(g_start_once, start);
    return g_running;
}

bool gtk_running() {
    return g_running;
}

void post(std::function<void()> task) {
    if (!g_running) return;
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                    nullptr);
}

bool run_until_finished(FinishingTask task, std::chrono::milliseconds limit) {
    if (!g_running) return false;
    struct Completion {
        std::mutex mutex;
        std::condition_variable done_changed;
        bool done = false;
    };
    // Shared so a task finishing after the waiter timed out still has a live completion.
    auto completion = std::make_shared<Completion>();
    post([completion, task = std::move(task)] {
        task([completion] {
            std::lock_guard lock(completion->mutex);
            completion->done = true;
            completion->done_changed.notify_all();
        });
    });
    std::unique_lock lock(completion->mutex);
    // False on timeout; the task may still run later.
    return completion->done_changed.wait_for(lock, limit, [&] { return completion->done; });
}

bool run_and_wait(std::function<void()> task, std::chrono::milliseconds limit) {
    return run_until_finished(
        [task = std::move(task)](const std::function<void()>& finish) {
            task();
            finish();
        },
        limit);
}

} // namespace quendrel
