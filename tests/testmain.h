#pragma once
// The tests' main function: QtTest's own, then the end of Qt's worker threads before the
// process exits.
//
// An idle thread of the global thread pool (pictures are decoded there) otherwise lives on
// until the pool is destroyed among the exit handlers. It then ends while the process
// exits, and the leak check of the sanitized build, which runs right after the exit
// handlers, can find the thread half-ended: its thread data, which the ending thread frees
// last, is reported as leaked.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QThreadPool>

namespace kvtest {

// The number of this process's threads that belong to a Qt thread pool (Qt names them
// "Thread (pooled)"). 0 where /proc is missing.
inline int pooledThreadCount() {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)")
            ++count;
    }
    return count;
}

// Ends the global pool's threads and waits, at most `limitMs`, until they have left the
// process. Returns whether they have.
inline bool endPoolThreads(int limitMs = 10000) {
    QThreadPool::globalInstance()->waitForDone();
    const QDeadlineTimer limit(limitMs);
    while (pooledThreadCount() > 0) {
        if (limit.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace kvtest

// As QTEST_MAIN, with the pool's threads ended before the application object goes.
#define KV_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char* argv[]) {                                                             \
        QTEST_MAIN_SETUP()                                                                         \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int result = QTest::qExec(&tc, argc, argv);                                          \
        if (!kvtest::endPoolThreads())                                                             \
            qWarning("The thread pool's threads did not end");                                     \
        return result;                                                                             \
    }
