// The painter's helper thread: work the owner asks for before the thread has come to it is
// done by the owner at once, work dropped in time is never done, what a job throws reaches
// its owner, and the thread is stopped with work still queued. Each test holds the thread on a
// first job it releases itself, so that nothing depends on how fast either thread runs.

#include "photo/helperthread.h"

#include "testmain.h"

#include <QTest>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using kv::photo::HelperThread;

namespace {

// A job that keeps the helper thread busy until released, and says on which thread it ran.
struct Holder {
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread::id ranOn;

    std::function<void()> work() {
        return [this] {
            ranOn = std::this_thread::get_id();
            started.set_value();
            released.wait();
        };
    }
};

} // namespace

class TestHelperThread : public QObject {
    Q_OBJECT

  private slots:
    void aJobNotStartedIsDoneByItsOwner() {
        HelperThread helper;
        Holder holder;
        const auto first = helper.post(holder.work());
        holder.started.get_future().wait();
        std::thread::id ranOn;
        const auto second = helper.post([&] { ranOn = std::this_thread::get_id(); });
        helper.finish(second);
        QCOMPARE(ranOn, std::this_thread::get_id());
        holder.release.set_value();
        helper.finish(first);
        QVERIFY(holder.ranOn != std::this_thread::get_id());
        // Done once: the helper thread, coming to it in its queue, leaves it.
        std::atomic<int> runs = 0;
        const auto third = helper.post([&] { ++runs; });
        helper.finish(third);
        helper.finish(helper.post([] {}));
        QCOMPARE(runs.load(), 1);
    }

    // Work posted for idle time waits for every other job, also those posted after it; left
    // unstarted, it is done by its owner like any other.
    void idleWorkComesAfterEveryOtherJob() {
        HelperThread helper;
        Holder holder;
        const auto first = helper.post(holder.work());
        holder.started.get_future().wait();
        std::mutex mutex;
        std::vector<int> order;
        const auto note = [&](int job) {
            return [&, job] {
                std::lock_guard lock(mutex);
                order.push_back(job);
            };
        };
        helper.postWhenIdle(note(1));
        helper.post(note(2));
        helper.postWhenIdle(note(3));
        helper.post(note(4));
        // Waited for, not finished: finishing would run a job not started here.
        std::promise<void> allDone;
        helper.postWhenIdle([&] { allDone.set_value(); });
        holder.release.set_value();
        allDone.get_future().wait();
        helper.finish(first);
        QCOMPARE(order, (std::vector<int>{2, 4, 1, 3}));
        // Held behind a running job, idle work asked for is done here.
        Holder second;
        const auto held = helper.post(second.work());
        second.started.get_future().wait();
        std::thread::id ranOn;
        const auto here = helper.postWhenIdle([&] { ranOn = std::this_thread::get_id(); });
        helper.finish(here);
        QCOMPARE(ranOn, std::this_thread::get_id());
        second.release.set_value();
        helper.finish(held);
    }

    void aDroppedJobIsNotDone() {
        std::atomic<int> runs = 0;
        {
            HelperThread helper;
            Holder holder;
            const auto first = helper.post(holder.work());
            holder.started.get_future().wait();
            const auto dropped = helper.post([&] { ++runs; });
            helper.drop(dropped);
            holder.release.set_value();
            helper.finish(first);
            // The queue behind the dropped job is served.
            bool after = false;
            const auto last = helper.post([&] { after = true; });
            helper.finish(last);
            QVERIFY(after);
            QCOMPARE(runs.load(), 0);
            // Asked for after all, it is done by its owner.
            helper.finish(dropped);
            QCOMPARE(runs.load(), 1);
        }
        QCOMPARE(runs.load(), 1);
    }

    void stoppedWithJobsQueued() {
        std::atomic<int> runs = 0;
        Holder holder;
        {
            HelperThread helper;
            helper.post(holder.work());
            holder.started.get_future().wait();
            for (int i = 0; i < 3; ++i)
                helper.post([&] { ++runs; });
            holder.release.set_value();
        }
        // The job running was finished, the queued ones dropped (or, where the thread came to
        // them before it was told to stop, done): never more than once each.
        QVERIFY(runs.load() <= 3);
        QVERIFY(holder.ranOn != std::thread::id());
    }

    void whatAJobThrowsReachesItsOwner() {
        HelperThread helper;
        // Run on the helper thread: the owner waits for the thread to finish it.
        Holder holder;
        const auto work = holder.work();
        const auto there = helper.post([work] {
            work();
            throw std::runtime_error("there");
        });
        holder.started.get_future().wait();
        holder.release.set_value();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, helper.finish(there));
        QVERIFY(holder.ranOn != std::this_thread::get_id());
        // Run by the owner: the thread is held, so the job is still queued.
        Holder second;
        const auto held = helper.post(second.work());
        second.started.get_future().wait();
        const auto here = helper.post([] { throw std::runtime_error("here"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, helper.finish(here));
        second.release.set_value();
        helper.finish(held);
        // And the thread goes on serving.
        bool served = false;
        helper.finish(helper.post([&] { served = true; }));
        QVERIFY(served);
    }

    void neverStartedNeedsNoThread() { HelperThread helper; }
};

KV_TEST_APPLESS_MAIN(TestHelperThread)
#include "tst_helperthread.moc"
