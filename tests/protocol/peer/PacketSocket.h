#pragma once
// A raw Ethernet socket on one interface, as a switch port sees the wire.

#include <QByteArray>
#include <QList>
#include <QString>

class PacketSocket
{
public:
    PacketSocket() = default;
    ~PacketSocket();
    PacketSocket(const PacketSocket &) = delete;
    PacketSocket &operator=(const PacketSocket &) = delete;

    // Opens the socket bound to the interface in promiscuous mode, so frames to
    // the protocol's group addresses arrive without joining them one by one.
    bool Open(const QString &interfaceName, QString *error);
    void Close();
    int Fd() const { return m_fd; }

    // One received frame (header included), or an empty array when none is
    // waiting. Frames this socket sent itself are skipped.
    QByteArray Read();
    bool Send(const QByteArray &frame, QString *error);
    // The frames back to back, as many switches answering one request at once do:
    // handed to the kernel in batches, waiting for room whenever the socket's send
    // buffer is full, so none is lost here. False at the first frame that cannot go.
    bool SendAll(const QList<QByteArray> &frames, QString *error);

private:
    int m_fd = -1;
    int m_ifIndex = 0;
};
