// The bounded worker pool: one mutex guards the queue and the stop flag; jobs run outside it.
#include "bindings/task_pool.hpp"

#include <exception>
#include <utility>

#include <fmt/format.h>

#include "veltra/base/logging/log.hpp"

namespace veltra::desktop::bindings {

TaskPool::TaskPool(std::string name, std::size_t threads, std::size_t queue_limit)
    : name_(std::move(name)), queue_limit_(queue_limit) {
  if (threads == 0) threads = 1;
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() { shutdown(); }

void TaskPool::submit(Job job) {
  std::string_view refused;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) {
      refused = kStopped;
    } else if (queue_.size() >= queue_limit_) {
      refused = kQueueFull;
    } else {
      queue_.push_back(std::move(job));
    }
  }
  if (!refused.empty()) {
    if (job.cancel) job.cancel(refused);
    return;
  }
  ready_.notify_one();
}

void TaskPool::shutdown() {
  std::deque<Job> dropped;
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    dropped.swap(queue_);
    workers.swap(workers_);
  }
  ready_.notify_all();
  for (Job& job : dropped) {
    if (job.cancel) job.cancel(kStopped);
  }
  for (std::thread& worker : workers) worker.join();
}

void TaskPool::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopped and drained
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      job.run();
    } catch (const std::exception& e) {
      VELTRA_LOG_ERROR("veltra::desktop::bindings", fmt::format("{} pool: a job failed: {}", name_, e.what()));
    } catch (...) {
      VELTRA_LOG_ERROR("veltra::desktop::bindings", fmt::format("{} pool: a job failed", name_));
    }
  }
}

}  // namespace veltra::desktop::bindings
