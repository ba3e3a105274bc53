// Every truncation of every worked packet is noticed: a packet cut anywhere before its
// last byte that is read reads differently from the whole one, and no reader reads past
// the cut (each cut is an exact-size heap copy, so the address sanitizer would see it).

#include "RoutingDump.h"
#include "RoutingTestSupport.h"
#include "RoutingWorkedPackets.h"

#include <QtTest>

namespace {

// Every reader, whatever the packet's opcode: a reader handed the wrong kind of
// packet must still stay inside it.
std::string DumpAll(const uint8_t *packet)
{
    return DumpNodeQuery(packet) + DumpIdentity(packet) + DumpDeviceBodies(packet) + DumpTxChannels(packet)
        + DumpTxLabels(packet) + DumpRxChannels(packet) + DumpSubscriptions(packet) + DumpTxFlows(packet)
        + DumpRxFlows(packet) + DumpTemplates(packet);
}

} // namespace

class TestDanteRoutingTruncation : public QObject
{
    Q_OBJECT

private slots:
    void everyCut_data();
    void everyCut();
};

void TestDanteRoutingTruncation::everyCut_data()
{
    QTest::addColumn<int>("index");
    const std::vector<WorkedPacket> packets = AllWorkedPackets();
    for (size_t i = 0; i < packets.size(); ++i)
        QTest::newRow(packets[i].name.c_str()) << static_cast<int>(i);
}

void TestDanteRoutingTruncation::everyCut()
{
    QFETCH(int, index);
    const WorkedPacket worked = AllWorkedPackets().at(static_cast<size_t>(index));
    const std::string whole = DumpPacket(worked.bytes.data());
    for (size_t cut = DGCP_HEADER_SIZE; cut < worked.bytes.size(); ++cut) {
        const auto packet = ExactCopy(worked.bytes, cut);
        const std::string read = DumpPacket(packet.get());
        if (cut < worked.read_up_to)
            QVERIFY2(read != whole, qPrintable(QStringLiteral("cut at %1 reads as the whole packet").arg(cut)));
        else
            QCOMPARE(QString::fromStdString(read), QString::fromStdString(whole));
        DumpAll(packet.get());
    }
    DumpAll(worked.bytes.data());
}

QTEST_APPLESS_MAIN(TestDanteRoutingTruncation)
#include "tst_dante_routing_truncation.moc"
