#pragma once
// The threads that run the bridge's calls: a fixed number of workers and a bounded queue, so
// that a page (or anything else that reached the bridge) sending thousands of calls at once gets
// answers rather than thousands of threads, and the server's I/O threads never wait for an
// operation.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace valorant_zelvo_app {

// Calls that run at the same time. The slow ones wait on the player (a save dialog) or on the
// game's services (an export, the coach's synchronisation, the update check), so a few of each
// may run side by side while quick calls (links, file writes) still find a free worker.
inline constexpr int CALL_WORKERS = 8;
// Calls waiting for a worker. The pages never have more than a handful in flight; a call beyond
// the queue is answered at once with an error instead of being held.
inline constexpr std::size_t MAX_QUEUED_CALLS = 512;

class call_pool {
 public:
  // Starts `workers` threads at once (so that no thread needs to be created, and can fail to be,
  // while calls arrive). Throws std::system_error when a thread cannot be started.
  call_pool(int workers, std::size_t max_queued);
  ~call_pool();  // shutdown()
  call_pool(const call_pool&) = delete;
  call_pool& operator=(const call_pool&) = delete;

  // Queues `task` to run on a worker, in the order queued. False, with `task` left untouched
  // and never run, when the queue is full or the pool is shut down. Thread-safe; never blocks
  // on a running task. An exception leaving a task is swallowed.
  bool submit(std::function<void()>& task);

  // Drops the queued tasks (destroying them on the calling thread), waits for the running ones
  // and joins the workers. Idempotent; not to be called from a task.
  void shutdown();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::size_t max_queued_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace valorant_zelvo_app
