#pragma once
// A fixture that workers may reach outlives them: a box or window whose run ended
// from outside lets its worker finish on its own (CQvzWorkerThread::LeftToFinish), and
// that worker still calls whatever host it was given. A fake host holding one of
// these as its last member (destroyed before the others) waits at its end until the workers left to finish since
// it was made are gone, so a test never frees a host under a worker. A worker still
// running after the hang bound ends the test loudly: freeing the host would be a
// use after free.

#include "common/QvzWorkerThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <cstdlib>

class CQvzOutlivesLeftWorkers
{
public:
    CQvzOutlivesLeftWorkers() : m_before(CQvzWorkerThread::LeftToFinish()) {}
    // A host copied or assigned keeps the count taken when it was made.
    CQvzOutlivesLeftWorkers(const CQvzOutlivesLeftWorkers &) : CQvzOutlivesLeftWorkers() {}
    CQvzOutlivesLeftWorkers &operator=(const CQvzOutlivesLeftWorkers &) { return *this; }
    ~CQvzOutlivesLeftWorkers()
    {
        static constexpr qint64 kHangMs = 60000;
        QElapsedTimer clock;
        clock.start();
        while (CQvzWorkerThread::LeftToFinish() > m_before) {
            if (clock.elapsed() > kHangMs) {
                std::fprintf(stderr, "a worker left to finish still runs after %lld ms; its host would be freed under it\n",
                             static_cast<long long>(kHangMs));
                std::abort();
            }
            // Left workers are deleted by deleteLater once they have finished.
            if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            QThread::msleep(1);
        }
    }

private:
    int m_before;
};
