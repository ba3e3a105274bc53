#pragma once
// The address-change thread the window starts with its components. It has nothing
// to do: the window follows the system's network configuration signals and the
// kernel's address notices (CQvzAddressNotices) instead.

#include "common/QvzWorkerThread.h"

class QVZmonitor;

class CNotifyAddrChangeThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CNotifyAddrChangeThread(QVZmonitor *window);

protected:
    void run() override {}
};
