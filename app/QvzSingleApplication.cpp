/*
 * Lets a second start find the running instance and wake its window over two local sockets.
 * isStarted() tries the probe socket: if it answers, the activation block goes to the window's
 * socket, otherwise this process takes the probe socket over. QvzActivationListener serves the
 * window's socket and emits activated() for each whole block. Create the listener only after
 * isStarted() has returned false, since its constructor removes the socket path and would cut a
 * running window off from later starts.
 */
#include "QvzSingleApplication.h"

#include "common/QvzLog.h"
#include "common/QvzTiming.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

const char *const kQvzMultiStartServerName = "Qvz-Monitor_MultiStart";

QString QvzLocalSocketPath(const QString &name)
{
    // RuntimeLocation is the user's own XDG_RUNTIME_DIR or a 0700 folder
    // "runtime-<user>" that Qt checks to belong to the user.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + name;
}

QByteArray QvzActivationMessage()
{
    // The length goes in as 0 first, because it is known only once the text is written. The text
    // takes 4 bytes of count plus 14 characters with the zero, so the block is 26 bytes and the
    // seek back writes 26 - 8 = 18.
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_3); // version 14
    out << qint64(0);
    out << "Multi-StartUp";
    out.device()->seek(0);
    out << qint64(block.size() - sizeof(qint64));
    return block;
}

QvzSingleApplication::QvzSingleApplication(int &argc, char **argv) : QApplication(argc, argv) {}

QvzSingleApplication::~QvzSingleApplication()
{
    if (m_server) {
        m_server->close();
        delete m_server;
    }
}

bool QvzSingleApplication::isStarted()
{
    const QString probe = QvzLocalSocketPath(applicationName() + QStringLiteral("Multi-Start"));
    m_socket = new QLocalSocket(this);
    m_socket->connectToServer(probe, QIODevice::ReadWrite);
    if (m_socket->waitForConnected(QvzTiming::Ms(QvzTiming::InstanceProbeWait))) {
        // The probe connection carries no data; it is dropped so that the same socket object can
        // connect to the window's socket.
        m_socket->abort();
        m_socket->connectToServer(QvzLocalSocketPath(QLatin1String(kQvzMultiStartServerName)), QIODevice::ReadWrite);
        // The block must reach the running window before this process ends: wait for
        // the connection and for the bytes to leave, each for a bounded time.
        if (m_socket->waitForConnected(QvzTiming::Ms(QvzTiming::InstanceDeliverWait))) {
            m_socket->write(QvzActivationMessage());
            m_socket->flush();
            while (m_socket->bytesToWrite() > 0
                   && m_socket->waitForBytesWritten(QvzTiming::Ms(QvzTiming::InstanceDeliverWait))) {
            }
            m_socket->disconnectFromServer();
        } else {
            qCDebug(lcApp) << "QvzSingleApplication::isStarted: the running window does not answer:"
                     << m_socket->errorString();
        }
        // The answered probe alone decides: the result is true even when the window's socket did
        // not answer.
        return true;
    }
    m_socket->abort();
    m_server = new QLocalServer();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a process that crashed would make listen() fail. It is removed only
    // here, after the probe went unanswered.
    QLocalServer::removeServer(probe);
    if (!m_server->listen(probe))
        qCWarning(lcApp) << "QvzSingleApplication::isStarted: cannot listen on" << probe << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &QvzSingleApplication::slotConnectionEstablished);
    return false;
}

void QvzSingleApplication::slotConnectionEstablished()
{
    // The connection itself is the message, so nothing is read from it. Several waiting
    // connections give one showUp().
    while (QLocalSocket *connection = m_server->nextPendingConnection()) {
        connection->close();
        delete connection;
    }
    emit showUp();
}

QvzActivationListener::QvzActivationListener(int readLimitMs, QObject *parent)
    : QObject(parent), m_server(new QLocalServer), m_readLimitMs(readLimitMs)
{
    // Private to this user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = QvzLocalSocketPath(QLatin1String(kQvzMultiStartServerName));
    QLocalServer::removeServer(path);
    if (!m_server->listen(path))
        qCWarning(lcApp).noquote() << "QvzActivationListener: cannot listen on" << path << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &QvzActivationListener::TakeConnections);
}

QvzActivationListener::~QvzActivationListener()
{
    delete m_server;
}

void QvzActivationListener::TakeConnections()
{
    while (QLocalSocket *connection = m_server->nextPendingConnection()) {
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] { Read(connection); });
        auto *timer = new QTimer(connection);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, connection, [connection] {
            connection->abort();
            connection->deleteLater();
        });
        timer->start(m_readLimitMs);
        // Bytes that came before readyRead was connected may raise no further signal, so they are
        // read here.
        if (connection->bytesAvailable() > 0)
            Read(connection);
    }
}

void QvzActivationListener::Read(QLocalSocket *connection)
{
    if (connection->bytesAvailable() < 8)
        return;
    QDataStream in(connection);
    in.setVersion(QDataStream::Qt_5_6); // version 16
    // A block can arrive in pieces. Until it is complete, commitTransaction() puts the bytes read
    // back, and the next readyRead starts again from the length.
    in.startTransaction();
    qint64 length = 0;
    QByteArray text;
    in >> length >> text;
    if (!in.commitTransaction())
        return; // the rest of the block is still on its way
    // Later bytes on this connection no longer reach Read(), so one connection counts at most
    // once.
    disconnect(connection, nullptr, this, nullptr);
    const int zero = text.indexOf('\0');
    qCDebug(lcApp).noquote() << "activation" << QString::fromLatin1(zero < 0 ? text : text.left(zero));
    // Read() can run inside this socket's own readyRead signal, hence deleteLater(). The limit
    // timer is a child of the socket and goes with it.
    connection->close();
    connection->deleteLater();
    ++m_count;
    emit activated();
}
