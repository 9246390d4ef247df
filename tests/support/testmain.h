#pragma once
// The tests' main functions: QtTest's own, then the end of Qt's worker threads before the
// process exits.
//
// An idle thread of the global thread pool (pictures are decoded there) otherwise lives on
// until the exit handlers end it, and QtTest's watchdog thread may still be leaving when
// main returns. A Qt thread that finishes leaving after Qt has torn down its thread-local
// storage (one of the exit handlers) never releases its thread data; the sanitized build's
// leak check, which runs right after the exit handlers, then reports that data as leaked.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QThreadPool>

namespace kvtest {

// The number of this process's threads that Qt started for its thread pools or for
// QtTest's watchdog, found by the names Qt gives them. 0 where /proc is missing.
inline int qtWorkerThreadCount() {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name == "Thread (pooled)" || name == "QtTest Watchdog")
            ++count;
    }
    return count;
}

// Ends the global pool's threads and waits, at most `limitMs`, until those threads and
// QtTest's watchdog have left the process. Returns whether they have. Needs no application
// object.
inline bool endQtWorkerThreads(int limitMs = 10000) {
    QThreadPool::globalInstance()->waitForDone();
    const QDeadlineTimer limit(limitMs);
    while (qtWorkerThreadCount() > 0) {
        if (limit.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace kvtest

// As QTEST_MAIN_WRAPPER, with Qt's worker threads ended before the application object
// (made by the setup statements) goes.
#define KV_TEST_MAIN_WRAPPER(TestObject, ...)                                                      \
    int main(int argc, char* argv[]) {                                                             \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int result = QTest::qExec(&tc, argc, argv);                                          \
        if (!kvtest::endQtWorkerThreads())                                                         \
            qWarning("Qt's worker threads did not end");                                           \
        return result;                                                                             \
    }

// In place of QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN.
#define KV_TEST_MAIN(TestObject) KV_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define KV_TEST_GUILESS_MAIN(TestObject)                                                           \
    KV_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define KV_TEST_APPLESS_MAIN(TestObject) KV_TEST_MAIN_WRAPPER(TestObject)
