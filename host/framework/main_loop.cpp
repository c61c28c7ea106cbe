#include "main_loop.h"

#include "../base/glib_owned.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace quillet::framework {

namespace {

gboolean run_posted(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// Fixed-size pool of detached threads living as long as the process; tasks still
// queued at exit are dropped with it.
class WorkerPool {
 public:
  WorkerPool() {
    unsigned n = std::max(4u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) std::thread([this] { work(); }).detach();
  }
  void push(std::function<void()> task) {
    {
      std::lock_guard lock(mu_);
      queue_.push_back(std::move(task));
    }
    cv_.notify_one();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [this] { return !queue_.empty(); });
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
    }
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace

void post_to_main(std::function<void()> task) {
  GOwned<GSource> source(g_idle_source_new());
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  g_source_set_callback(source.get(), run_posted, new std::function<void()>(std::move(task)), free_posted);
  g_source_attach(source.get(), nullptr);  // thread-safe; wakes the main loop
}

namespace {
// Static initialisation runs on the process's main thread.
const std::thread::id main_thread_id = std::this_thread::get_id();
}  // namespace

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

void run_on_worker(std::function<void()> task) {
  static auto* pool = new WorkerPool();  // never destroyed: workers may outlive main
  pool->push(std::move(task));
}

}  // namespace quillet::framework
