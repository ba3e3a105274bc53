#pragma once
// The kernel's own word when an interface or one of its addresses comes, changes or
// goes. Qt's network-configuration signals on Linux report interfaces coming and
// going, not an address removed from or added to an interface that stays, so the
// window's PC address and the ping tool's network would stay stale. A route netlink
// socket on the event loop hears every such change at once.
//
// Only the kernel speaks on it: a message from any other sender (another process
// may send to the same groups) is dropped. What changed is not read from the
// message; the listener reads the addresses again from the system.

#include <QObject>

class QSocketNotifier;

class CQvzAddressNotices : public QObject
{
    Q_OBJECT
public:
    explicit CQvzAddressNotices(QObject *parent = nullptr);
    ~CQvzAddressNotices() override;

    // False where the socket could not be opened (logged once); the window then
    // follows Qt's signals alone.
    bool IsListening() const { return m_fd >= 0; }
    // The kernel's notices of an address or interface taken so far.
    int NoticesTaken() const { return m_taken; }

signals:
    // Once per batch of the kernel's notices that the event loop hands over.
    void changed();

private:
    void Drain();

    int m_fd = -1;
    int m_taken = 0;
    QSocketNotifier *m_notifier = nullptr;
};
