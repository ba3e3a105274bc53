#pragma once
// A test of a part the program calls only from its workers (the link and the engine,
// the facade's requests, the registry's reads, the Dante layer) calls it the same way:
// the test's cases run on a thread of their own, a worker to the parts, while the
// application's thread runs its event loop as the window's thread does. Whatever the
// parts post to the application's thread runs there and is held to the window's rule
// (a wait reported there fails the test); the waits of a worker are a worker's.
//
//   QVZ_TEST_WORKER_MAIN(TestObject)  in place of QTEST_GUILESS_MAIN(TestObject)
//
// or, for a main that prepares the process first, QvzExecOnWorker(app, test, argc, argv)
// with the test object made by a factory on the cases' thread.
//
// A call the program makes on the window's thread (a request handed to a part, a part
// made, told or taken down while the window is up) is made there by the cases too,
// through QvzOnWindowThread, so that a wait it makes is the window's wait it would be.

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

template <typename MakeTest>
int QvzExecOnWorker(QCoreApplication &app, MakeTest makeTest, int argc, char **argv)
{
    int result = 1;
    // The cases' objects, timers and queued calls belong to the cases' thread, whose
    // QtTest waits run its events.
    std::unique_ptr<QThread> cases(QThread::create([&result, &makeTest, argc, argv] {
        auto test = makeTest();
        result = QTest::qExec(test.get(), argc, argv);
    }));
    cases->setObjectName(QStringLiteral("test cases"));
    QObject::connect(cases.get(), &QThread::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    cases->start();
    app.exec();
    cases->wait();
    return result;
}

// Runs call on the application's thread (the window's thread to the parts) and gives its
// result; the calling thread, the cases', waits for it. On that thread already: at once.
template <typename Call>
auto QvzOnWindowThread(Call &&call) -> decltype(call())
{
    using Result = decltype(call());
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return call();
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(app, [&call] { call(); }, Qt::BlockingQueuedConnection);
    } else {
        std::optional<Result> result;
        QMetaObject::invokeMethod(app, [&call, &result] { result.emplace(call()); }, Qt::BlockingQueuedConnection);
        return std::move(*result);
    }
}

#define QVZ_TEST_WORKER_MAIN(TestObject)                                                                          \
    int main(int argc, char *argv[])                                                                              \
    {                                                                                                             \
        QCoreApplication app(argc, argv);                                                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                \
        return QvzExecOnWorker(app, [] { return std::make_unique<TestObject>(); }, argc, argv);                   \
    }
