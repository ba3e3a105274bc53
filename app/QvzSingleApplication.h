#pragma once
// The application object, guard of one running instance per user.
//
// Before any window exists, the program entry asks isStarted(): a running instance
// answers a probe on "<application name>Multi-Start"; the new process then writes
// the activation block to the window's socket "Qvz-Monitor_MultiStart" and ends.
// Both sockets live in the user's runtime folder, listened on by the user alone,
// so another user's stale or live socket never blocks or reaches this instance.

#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The full path of a local socket `name` in the user's runtime folder
// (XDG_RUNTIME_DIR, else a private folder in the temporary directory).
QString QvzLocalSocketPath(const QString &name);

// The 26-byte block a second start writes: a 64-bit length (18), then the
// data-stream byte string "Multi-StartUp" with its terminating zero.
QByteArray QvzActivationMessage();

// The window's socket and the probe suffix.
extern const char *const kQvzMultiStartServerName; // "Qvz-Monitor_MultiStart"

class QvzSingleApplication : public QApplication
{
    Q_OBJECT

public:
    QvzSingleApplication(int &argc, char **argv);
    ~QvzSingleApplication() override;

    // True when another instance answered (the activation block has been delivered,
    // or the wait for it ran out); false when this process now listens.
    bool isStarted();

signals:
    void showUp();

private slots:
    void slotConnectionEstablished();

private:
    QLocalSocket *m_socket = nullptr;
    QLocalServer *m_server = nullptr;
};

// The window's side: listens on "Qvz-Monitor_MultiStart" for the activation block of
// later starts, reading each connection as its bytes come (never blocking the GUI);
// a connection that says nothing is dropped after readLimitMs.
class QvzActivationListener : public QObject
{
    Q_OBJECT

public:
    explicit QvzActivationListener(int readLimitMs, QObject *parent = nullptr);
    ~QvzActivationListener() override;
    // Takes the connections waiting on the socket.
    void TakeConnections();
    // How many activation blocks arrived.
    int Count() const { return m_count; }

signals:
    // A whole block arrived: a second start asks the window to come forward.
    void activated();

private:
    void Read(QLocalSocket *connection);

    QLocalServer *m_server = nullptr;
    int m_readLimitMs;
    int m_count = 0;
};
