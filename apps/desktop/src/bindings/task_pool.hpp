// A small pool of worker threads with a bounded queue, for the commands that run off the thread that
// delivered their call: one pool runs asynchronous commands, another the blocking work (files, child
// processes, HTTP).
//
// Invariants: at most `threads` jobs run at once and at most `queue_limit` wait; every submitted job
// either runs once or is cancelled once (queue full, pool stopped, or still queued at shutdown), never
// both and never neither. `shutdown` stops taking jobs, cancels the queued ones, lets running ones
// finish and joins the threads; the destructor shuts down. Jobs must not throw (the pool catches and
// logs anything that escapes, so one bad job never ends a worker).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace veltra::desktop::bindings {

class TaskPool {
 public:
  // One piece of work: `run` on a worker, or `cancel` with the reason when it will never run.
  struct Job {
    std::move_only_function<void()> run;
    std::move_only_function<void(std::string_view reason)> cancel;
  };

  // Why a job was cancelled.
  static constexpr std::string_view kQueueFull = "queue full";
  static constexpr std::string_view kStopped = "stopped";

  // Starts `threads` workers (at least one) named after the pool.
  TaskPool(std::string name, std::size_t threads, std::size_t queue_limit);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Queues the job; when the queue is full or the pool stopped, cancels it at once (on the calling
  // thread) with kQueueFull or kStopped.
  void submit(Job job);
  // Stops the pool: cancels queued jobs with kStopped, waits for running ones, joins the workers.
  // Safe to call more than once and from any thread but a worker of this pool.
  void shutdown();

 private:
  void work();

  std::string name_;
  std::size_t queue_limit_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> queue_;
  bool stopped_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace veltra::desktop::bindings
