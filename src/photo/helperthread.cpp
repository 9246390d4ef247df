/*
 * Runs queued closures on one lazily started worker thread, which the owner can overtake. A job's
 * state, changed only under the mutex, decides who runs it: whichever of serve and finish first
 * moves it to Running. The work itself runs with the mutex released, and its exception is kept in
 * the job until finish rethrows it.
 */
#include "photo/helperthread.h"

#include <exception>

namespace kv::photo {

class HelperThread::Job {
  public:
    enum class State { Queued, Running, Done, Dropped };

    explicit Job(std::function<void()> work) : work(std::move(work)) {}

    // Runs the work, keeping what it throws.
    void run() {
        // An exception leaving the worker's thread function would terminate the program, so it is
        // stored instead.
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Frees what the closure captured now, though the owner may still hold the job.
        work = nullptr;
    }

    std::function<void()> work;
    State state = State::Queued;
    std::exception_ptr error;
};

HelperThread::~HelperThread() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so serve can't miss it between testing its condition and going to
        // sleep.
        stopping_ = true;
        queue_.clear();
        idleQueue_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::shared_ptr<HelperThread::Job> HelperThread::post(std::function<void()> work) {
    return queued(std::move(work), queue_);
}

std::shared_ptr<HelperThread::Job> HelperThread::postWhenIdle(std::function<void()> work) {
    return queued(std::move(work), idleQueue_);
}

std::shared_ptr<HelperThread::Job> HelperThread::queued(std::function<void()> work,
                                                        std::deque<std::shared_ptr<Job>>& in) {
    auto job = std::make_shared<Job>(std::move(work));
    {
        std::lock_guard lock(mutex_);
        in.push_back(job);
        if (!thread_.joinable())
            thread_ = std::thread([this] { serve(); });
    }
    changed_.notify_all();
    return job;
}

void HelperThread::finish(const std::shared_ptr<Job>& job) {
    std::unique_lock lock(mutex_);
    // The job may still sit in its queue; serve discards it there, as its state is no longer
    // Queued.
    if (job->state == Job::State::Queued || job->state == Job::State::Dropped) {
        job->state = Job::State::Running;
        lock.unlock();
        job->run();
        lock.lock();
        job->state = Job::State::Done;
    } else {
        changed_.wait(lock, [&] { return job->state == Job::State::Done; });
    }
    if (job->error)
        std::rethrow_exception(job->error);
}

void HelperThread::drop(const std::shared_ptr<Job>& job) {
    std::lock_guard lock(mutex_);
    if (job->state == Job::State::Queued)
        job->state = Job::State::Dropped;
}

void HelperThread::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty() || !idleQueue_.empty(); });
        if (stopping_)
            return;
        // Chosen afresh for each job, so a later post still overtakes waiting idle jobs.
        auto& from = queue_.empty() ? idleQueue_ : queue_;
        const std::shared_ptr<Job> job = std::move(from.front());
        from.pop_front();
        if (job->state != Job::State::Queued)
            continue;
        job->state = Job::State::Running;
        lock.unlock();
        job->run();
        lock.lock();
        job->state = Job::State::Done;
        changed_.notify_all();
    }
}

} // namespace kv::photo
