#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kv::photo {

// A thread of its own for work its owner will want a little later, done on a second core
// meanwhile. Jobs run one at a time, in the order they were handed in (postWhenIdle's after
// every other). A job its owner asks for (finish) before the thread has started it is run by
// the owner there and then, so the owner never waits on work that still sits in the queue,
// only on a job already running. What a job throws reaches its owner when it finishes the
// job. Used from one owning thread.
class HelperThread {
  public:
    class Job;

    HelperThread() = default;
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;
    // Jobs not started are dropped; a job running is waited for.
    ~HelperThread();

    // Queues `work`, starting the thread on first use. The handle is the owner's to finish
    // or drop; the work (and what it holds) is kept until it has run or been dropped.
    std::shared_ptr<Job> post(std::function<void()> work);

    // As post, for work wanted only later than any job of post: it starts only when no job
    // posted by post waits, also one posted after it (the thread's idle time).
    std::shared_ptr<Job> postWhenIdle(std::function<void()> work);

    // Returns once `job` has run: run here if not started (also when dropped), waited for
    // if running. Throws what the job threw.
    void finish(const std::shared_ptr<Job>& job);

    // Keeps `job` from running if it has not started; a job running or done is left so, and
    // what it throws is not heard of.
    void drop(const std::shared_ptr<Job>& job);

  private:
    std::shared_ptr<Job> queued(std::function<void()> work, std::deque<std::shared_ptr<Job>>& in);
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::deque<std::shared_ptr<Job>> idleQueue_; // postWhenIdle's, served after queue_
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kv::photo
