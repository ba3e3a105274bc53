// The whole-network map: its rules as tables, the map built from a fixture tree of
// switches, terminals, a Dante device, an access point, a stack and VLANs, its
// refresh, and its printing (page plan, PDF on A4 and A6, a row taller than a page,
// a painter that cannot start).

#include "FakeToolsHost.h"
#include "support/FailingSave.h"
#include "support/FifoWatchdog.h"
#include "support/FileSizeLimit.h"
#include "support/PictureFixtures.h"
#include "support/ThreadSyscalls.h"

#include "common/QvzSaveQueue.h"
#include "common/QvzSavedFiles.h"
#include "common/QvzWholeFile.h"
#include "tools/CWholeMap.h"
#include "tools/WholeMapRules.h"
#include "views/QvzPictureCache.h"
#include "views/QvzUserDialogs.h"

#include "resources/MeshlookResources.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QJsonObject>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace QvzWholeMap;

Q_DECLARE_METATYPE(QList<CModelVlanPortInfo>)
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Whether the file holds a whole printout (read as the user would find it).
bool IsWholePdf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && CWholeMap::IsWholePdf(file.readAll());
}

quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of that size, white.
QByteArray PngBytes(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray PngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk;
    const auto append32 = [&chunk](quint32 v) {
        for (int shift : {24, 16, 8, 0})
            chunk.append(char(v >> shift));
    };
    append32(quint32(data.size()));
    chunk += type + data;
    append32(Crc32(type + data));
    return chunk;
}

// A well-formed PNG that claims width x height and holds no picture data: its size
// reads, its pixels do not.
QByteArray PngHeader(quint32 width, quint32 height)
{
    QByteArray header;
    for (quint32 v : {width, height})
        header.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    header.append(QByteArray::fromHex("0806000000")); // 8 bits, RGBA, no interlace
    return QByteArray::fromHex("89504e470d0a1a0a") + PngChunk("IHDR", header) + PngChunk("IDAT", QByteArray())
        + PngChunk("IEND", QByteArray());
}

QByteArray Mac(int kind, int n)
{
    return QByteArray::fromHex("020000000000").replace(1, 1, QByteArray(1, char(kind))).replace(5, 1, QByteArray(1, char(n)));
}

CModelVlanPortInfo Access(int id)
{
    return CModelVlanPortInfo(id, VLAN_PORT_KIND_ACCESS);
}
CModelVlanPortInfo Tagged(int id)
{
    return CModelVlanPortInfo(id, VLAN_PORT_KIND_TAGGED);
}

QString ArtefactPath(const QString &name)
{
    return qEnvironmentVariable("MESHLOOK_BIN_DIR", QDir::tempPath()) + QStringLiteral("/tst_tools_wholemap_%1.png").arg(name);
}

stLayerInfo Row(int depth, int height)
{
    stLayerInfo row;
    row.Depth = depth;
    row.Height = height;
    row.Width = 200;
    return row;
}

// Scripted boxes and dialog runs that record what was asked.
struct RecordingDialogs {
    RecordingDialogs()
        : dialogs([this](const QJsonObject &event) { events.append(event); })
    {
        SetQvzUserDialogs(&dialogs);
    }
    ~RecordingDialogs() { SetQvzUserDialogs(nullptr); }
    QList<QJsonObject> Boxes() const
    {
        QList<QJsonObject> boxes;
        for (const QJsonObject &event : events)
            if (event.value(QStringLiteral("event")).toString() == QLatin1String("box"))
                boxes.append(event);
        return boxes;
    }
    QList<QJsonObject> events;
    CQvzScriptedUserDialogs dialogs;
};

// A printout to a file is saved on the save queue's worker: the file, and any box about
// it, come once the queue has run it and its outcome has come back.
void WaitForThePrintout()
{
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 120000);
    QCoreApplication::processEvents();
}

} // namespace

class TestWholeMap : public QObject
{
    Q_OBJECT

private:
    // The fixture: switch S0 (the reference node) with switch S1 on port 1 (a 10G link
    // carrying VLANs 1, 10 and 20; S1 reports S0 back on its port 3), an access point on
    // port 2, a lacking terminal on port 3, a mismatched switch on port 4 and a stack
    // on port 8; below S1 a terminal, a Dante device and a second terminal, which S0
    // reports too (on port 7) and which is drawn once, under S1.
    void BuildFixture(FakeToolsHost &host)
    {
        const QByteArray s0 = Mac(0x5c, 0), s1 = Mac(0x5c, 1), ap = Mac(0x5a, 1), stack = Mac(0x5c, 2);
        const QByteArray t1 = Mac(0x7e, 1), t2 = Mac(0x7e, 2), t3 = Mac(0x7e, 3), d1 = Mac(0xda, 1);
        const QByteArray mismatch = Mac(0x5c, 9), lacking = Mac(0x7e, 9), pc = Mac(0xcc, 1);
        host.referenceNode = s0;
        host.networkInterface = pc;
        FakeToolsHost::Device sw;
        sw.type = MODELTYPE_SWITCH;
        sw.modelName = QStringLiteral("JXQ4810-52GT");
        sw.sysName = QStringLiteral("core");
        sw.ipAddress = QStringLiteral("192.168.1.1");
        host.SetDevice(s0, sw);
        sw.sysName = QStringLiteral("floor-2");
        sw.ipAddress.clear();
        host.SetDevice(s1, sw);
        sw.type = MODELTYPE_ACCESS_POINT;
        sw.sysName = QStringLiteral("ap-lobby");
        sw.modelName = QStringLiteral("WLX413");
        host.SetDevice(ap, sw);
        sw.type = MODELTYPE_SWITCH;
        sw.sysName = QStringLiteral("stack");
        sw.modelName = QStringLiteral("JXQ4700-28GT");
        host.SetDevice(stack, sw);
        host.SetDevice(mismatch, sw);
        FakeToolsHost::Device term;
        term.ipAddress = QStringLiteral("192.168.1.20");
        term.maker = QStringLiteral("Acme");
        term.userModel = QStringLiteral("Camera X");
        term.comment = QStringLiteral("entrance");
        term.iconFile = QStringLiteral("others.png");
        host.SetDevice(t1, term);
        host.SetDevice(t2, FakeToolsHost::Device());
        term.iconFile = QStringLiteral("../../../etc/passwd");
        term.comment = QStringLiteral("a much longer comment line than all the others");
        host.SetDevice(t3, term);
        FakeToolsHost::Device dante;
        dante.type = MODELTYPE_DANTE;
        dante.ipAddress = QStringLiteral("169.254.3.4");
        dante.userModel = QStringLiteral("Stagebox");
        host.SetDevice(d1, dante);

        host.AddRow(pc, 1, s0);
        host.AddRow(s0, 1, s1);
        host.AddRow(s0, 2, ap);
        host.AddRow(s0, 3, lacking, NETWORK_STATUS_LACK);
        host.AddRow(s0, 4, mismatch, NETWORK_STATUS_MODEL_UNMATCH);
        host.AddRow(s0, 7, t2);
        host.AddRow(s0, 205, stack);
        host.AddRow(s1, 3, s0);
        host.AddRow(s1, 5, t1);
        host.AddRow(s1, 6, d1);
        host.AddRow(s1, 7, t2);
        host.AddRow(stack, 403, t3);
        host.AddRow(stack, 1, s0);
        host.AddRow(mismatch, 2, t3);

        host.SetPort(s0, 1, 7);
        host.SetPort(s0, 2, 4);
        host.SetPort(s1, 5, 6);
        host.SetPort(stack, 403, 16);
        host.SetVlans(s0, 1, {Access(1), Tagged(10), Tagged(20)});
        host.SetVlans(s1, 5, {Access(1)});
        host.SetVlans(s1, 6, {Access(1), Access(2), CModelVlanPortInfo(-1, VLAN_PORT_KIND_ACCESS)});
    }

private slots:
    void initTestCase()
    {
        InitMeshlookResources();
        qRegisterMetaType<QList<CModelVlanPortInfo>>();
    }

    // ---- Rules ----
    void vlanText_data()
    {
        QTest::addColumn<QList<CModelVlanPortInfo>>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("height");
        QTest::newRow("empty list") << QList<CModelVlanPortInfo>{} << QString() << 80;
        QTest::newRow("only VLAN 1 as access is bare") << QList<CModelVlanPortInfo>{Access(1)} << "1" << 80;
        QTest::newRow("access with tagged is marked") << QList<CModelVlanPortInfo>{Access(1), Tagged(10), Tagged(20)}
                                                      << "1(A)\n10(T)\n20(T)" << 124;
        QTest::newRow("marker after two keeps both line breaks")
            << QList<CModelVlanPortInfo>{Access(1), Access(2), CModelVlanPortInfo(-1, VLAN_PORT_KIND_ACCESS)}
            << "1\n2\n" << 124;
        QTest::newRow("failed read marker first") << QList<CModelVlanPortInfo>{CModelVlanPortInfo(-2, VLAN_PORT_KIND_ACCESS)}
                                                  << QString() << 80;
        QTest::newRow("tagged only") << QList<CModelVlanPortInfo>{Tagged(30)} << "30(T)" << 80;
        QTest::newRow("unknown kind adds nothing but counts as an element")
            << QList<CModelVlanPortInfo>{Access(5), CModelVlanPortInfo(7, EVlanPortKind(3))} << "5\n" << 96;
        QList<CModelVlanPortInfo> bound;
        QStringList boundLines;
        for (int id = 1; id <= kMaxVlanLines; ++id) {
            bound.append(Tagged(id));
            boundLines.append(QStringLiteral("%1(T)").arg(id));
        }
        QTest::newRow("as many as the bound: all shown")
            << bound << boundLines.join(QLatin1Char('\n')) << 68 + 28 * (kMaxVlanLines - 1);
        // A line break follows every entry shown but the list's last element: the end
        // marker after a full bound adds one more, an empty last line.
        QList<CModelVlanPortInfo> boundThenMarker = bound;
        boundThenMarker.append(CModelVlanPortInfo(-1, VLAN_PORT_KIND_ACCESS));
        QTest::newRow("as many as the bound, then the end marker")
            << boundThenMarker << boundLines.join(QLatin1Char('\n')) + QLatin1Char('\n') << 68 + 28 * kMaxVlanLines;
        QList<CModelVlanPortInfo> all;
        for (int id = 1; id <= 4094; ++id)
            all.append(Tagged(id));
        QTest::newRow("all 4094 VLANs: the bound, then how many more")
            << all << QStringList(boundLines.mid(0, kMaxVlanLines - 1) + QStringList{"…(+4031)"}).join(QLatin1Char('\n'))
            << 68 + 28 * (kMaxVlanLines - 1);
        QList<CModelVlanPortInfo> marked = all.mid(0, 100);
        marked.append(CModelVlanPortInfo(-1, VLAN_PORT_KIND_ACCESS));
        marked.append(all.mid(100, 50));
        QTest::newRow("entries after the end marker are not counted")
            << marked << QStringList(boundLines.mid(0, kMaxVlanLines - 1) + QStringList{"…(+37)"}).join(QLatin1Char('\n'))
            << 68 + 28 * (kMaxVlanLines - 1);
    }
    void vlanText()
    {
        QFETCH(QList<CModelVlanPortInfo>, list);
        QFETCH(QString, text);
        QFETCH(int, height);
        QCOMPARE(VlanText(list), text);
        QCOMPARE(RowHeight(VlanText(list)), height);
    }

    void linkColour_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("10M") << 3 << QColor(129, 129, 129);
        QTest::newRow("100M") << 4 << QColor(243, 152, 0);
        QTest::newRow("1G") << 6 << QColor(115, 254, 40);
        QTest::newRow("10G") << 7 << QColor(152, 7, 160);
        QTest::newRow("2.5G") << 9 << QColor(10, 250, 208);
        QTest::newRow("5G") << 10 << QColor(80, 187, 216);
        QTest::newRow("25G") << 13 << QColor(141, 70, 247);
        QTest::newRow("100G") << 16 << QColor(27, 65, 233);
        QTest::newRow("no link") << 0 << QColor(200, 200, 200);
        QTest::newRow("code without speed") << 8 << QColor(200, 200, 200);
    }
    void linkColour()
    {
        QFETCH(int, status);
        QFETCH(QColor, colour);
        QCOMPARE(LinkColour(status), colour);
    }

    void rowTexts()
    {
        QCOMPARE(SwitchText(QString(), QByteArray::fromHex("00a0de112233"), QStringLiteral("M"), QString()),
                 QStringLiteral("\n00:a0:de:11:22:33\nM\n-"));
        QCOMPARE(TerminalText(QStringLiteral("10.0.0.1"), QString(), QStringLiteral("X"), QString()),
                 QStringLiteral("10.0.0.1\n-\nX\n-\n"));
        const QFontMetrics metrics(QApplication::font());
        QCOMPARE(LabelWidth(QStringLiteral("ab\nabcd\n"), metrics), metrics.horizontalAdvance(QStringLiteral("abcd")) + 115);
    }

    // A label is as wide as its widest line, measured: not its line of most characters.
    void labelWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widest");
        QTest::newRow("Japanese system name") << "本社一階東側の基幹スイッチ\n02:5c:00:00:00:01\nJXQ4810\n-"
                                               << "本社一階東側の基幹スイッチ";
        QTest::newRow("wide letters") << "WWWWWWWW\niiiiiiiiiiii\n-" << "WWWWWWWW";
    }
    void labelWidth()
    {
        QFETCH(QString, text);
        QFETCH(QString, widest);
        FakeToolsHost host;
        CWholeMap map(host);
        const QFontMetrics metrics(map.font());
        int longest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            longest = qMax(longest, line.size());
        // The row only shows something when its widest line is not its longest.
        QVERIFY(widest.size() < longest);
        for (const QString &line : text.split(QLatin1Char('\n')))
            QVERIFY2(metrics.horizontalAdvance(line) <= metrics.horizontalAdvance(widest), qPrintable(line));
        QCOMPARE(LabelWidth(text, metrics), metrics.horizontalAdvance(widest) + 115);
    }

    // Pictures are read only after their size: one that claims too much is refused
    // before it is decoded, as is anything that is not a picture or not a file.
    void readPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // invalid: refused
        QTest::newRow("a small picture") << PngBytes(QSize(40, 30)) << QSize(40, 30);
        QTest::newRow("at the side bound") << PngBytes(QSize(kMaxPictureSide, 1)) << QSize(kMaxPictureSide, 1);
        QTest::newRow("claims 60000 x 60000") << PngHeader(60000, 60000) << QSize();
        QTest::newRow("one pixel past the side bound") << PngBytes(QSize(kMaxPictureSide + 1, 1)) << QSize();
        QTest::newRow("one row past the pixel bound")
            << PngBytes(QSize(int(kMaxPicturePixels / 1024), 1025)) << QSize();
        QTest::newRow("claims a size, holds no picture") << PngHeader(40, 30) << QSize();
        QTest::newRow("no picture") << QByteArray("not a picture at all") << QSize();
        QTest::newRow("empty") << QByteArray() << QSize();
        // Every image an icon file holds is measured by its own header, not by what
        // the file's directory says of it.
        for (const PictureFixtures::Case &c : PictureFixtures::Cases())
            QTest::newRow(c.name) << c.bytes << c.shown;
    }
    void readPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const long peakBefore = PictureFixtures::PeakResidentKb();
        const QImage image = ReadPictureFile(path);
        QCOMPARE(image.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(image.size(), size);
        // Refused before it is decoded: a 16,000 x 16,000 grey picture takes 250 MB.
        QVERIFY2(PictureFixtures::PeakResidentKb() - peakBefore < 128 * 1024,
                 qPrintable(QStringLiteral("grew by %1 kB").arg(PictureFixtures::PeakResidentKb() - peakBefore)));
    }

    void readPictureOnlyFromFiles()
    {
        QTemporaryDir dir;
        QVERIFY(ReadPictureFile(dir.path()).isNull());
        const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(ReadPictureFile(fifo).isNull());
        QVERIFY(ReadPictureFile(dir.filePath(QStringLiteral("missing.png"))).isNull());
        QVERIFY(!ReadPictureFile(QStringLiteral(":/QVZmonitor/Resources/icon_undefined.png")).isNull());
    }

    // Only files of the icon folder are ever read; a traversal name is cut to its
    // last element, and what is then no file name gives the undefined picture.
    void terminalIcon_data()
    {
        QTest::addColumn<QString>("iconFile");
        QTest::addColumn<QString>("path");
        const QString undefined = QStringLiteral(":/QVZmonitor/Resources/icon_undefined.png");
        const QString folder = QStringLiteral("/opt/meshlook") + QDir::separator() + QStringLiteral("icon/");
        QTest::newRow("empty") << QString() << undefined;
        QTest::newRow("default") << "A00_default.png" << undefined;
        QTest::newRow("others") << "others.png" << ":/QVZmonitor/Resources/others.png";
        QTest::newRow("file of the folder") << "camera.png" << folder + "camera.png";
        QTest::newRow("dot") << "." << undefined;
        QTest::newRow("dot dot") << ".." << undefined;
        QTest::newRow("traversal") << "../../../etc/passwd" << folder + "passwd";
        QTest::newRow("absolute") << "/etc/shadow" << folder + "shadow";
        QTest::newRow("ends in dot dot") << "icon/.." << undefined;
        QTest::newRow("ends in a separator") << "sub/" << undefined;
        QTest::newRow("backslash traversal") << "..\\..\\secret.png" << folder + "secret.png";
        QTest::newRow("case matters") << "Others.png" << folder + "Others.png";
    }
    void terminalIcon()
    {
        QFETCH(QString, iconFile);
        QFETCH(QString, path);
        QCOMPARE(TerminalIconPath(iconFile, QStringLiteral("/opt/meshlook")), path);
    }

    // Three children of one parent, the first with a subtree of its own: the first
    // child's line runs past its subtree to the second, the third ends in a corner.
    void connectors()
    {
        const QList<stLayerInfo> rows{Row(0, 80), Row(1, 124), Row(2, 80), Row(2, 96), Row(1, 80), Row(1, 80)};
        const QList<StConnector> c = Connectors(rows);
        QCOMPARE(c.size(), 5);
        // Row 1 under the root: row 0 is 80 high, so no overlap; its line continues
        // down to row 4 (the next child of the root) through rows 2 and 3.
        QCOMPARE(c.at(0).Widget, QRect(30, 80, 100, 124 + 80 + 96));
        QCOMPARE(c.at(0).VerticalBar, QRect(50, 0, 2, 300));
        QCOMPARE(c.at(0).HorizontalBar, QRect(50, 40, 50, 2));
        QCOMPARE(c.at(0).Vlan, QRect(50, 45, 50, 84));
        // Row 2 below a row of 124: it reaches 44 up into it; its sibling follows at
        // once, so its line covers the whole connector.
        QCOMPARE(c.at(1).Widget, QRect(130, 204 - 44, 100, 80 + 44));
        QCOMPARE(c.at(1).VerticalBar, QRect(50, 0, 2, 124));
        QCOMPARE(c.at(1).ParentPort, QRect(-5, 44, 50, 40));
        QCOMPARE(c.at(1).OwnPort, QRect(51, 44, 50, 40));
        // Row 3: the last of its parent ends in a corner.
        QCOMPARE(c.at(2).Widget, QRect(130, 284, 100, 96));
        QCOMPARE(c.at(2).VerticalBar, QRect(50, 0, 2, 40));
        // Row 4 below a row of 96; row 5 is the last child: a corner.
        QCOMPARE(c.at(3).Widget, QRect(30, 380 - 16, 100, 80 + 16));
        QCOMPARE(c.at(3).VerticalBar, QRect(50, 0, 2, 96));
        QCOMPARE(c.at(4).VerticalBar, QRect(50, 0, 2, 40));
        QVERIFY(Connectors({Row(0, 80)}).isEmpty());
    }

    void canvasSize()
    {
        QCOMPARE(CanvasSize({}, 500), QSize());
        QCOMPARE(CanvasSize({Row(0, 80)}, 500), QSize(853, 80));
        stLayerInfo wide = Row(3, 80);
        wide.Width = 1000;
        QCOMPARE(CanvasSize({Row(0, 80), wide}, 100), QSize(1330, 190));
    }

    void pagePlan_data()
    {
        QTest::addColumn<QList<int>>("needed");
        QTest::addColumn<int>("firstFree");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("plan"); // first:count per page, "*" when scaled alone
        QTest::newRow("all rows on the first page") << QList<int>{10, 10, 10} << 50 << 100 << "0:3";
        QTest::newRow("rows continue on later pages") << QList<int>{30, 30, 30, 30, 30} << 50 << 100 << "0:1 1:3 4:1";
        QTest::newRow("a row ending exactly at the free height moves on") << QList<int>{25, 25} << 50 << 100 << "0:1 1:1";
        QTest::newRow("first row only fits a page of its own") << QList<int>{80, 10} << 50 << 100 << "0:0 0:2";
        QTest::newRow("a row taller than a page is alone, scaled")
            << QList<int>{10, 500, 10} << 50 << 100 << "0:1 1:1* 2:1";
        QTest::newRow("a row of exactly a page is alone, scaled") << QList<int>{100} << 50 << 100 << "0:0 0:1*";
        QTest::newRow("header leaves no room") << QList<int>{10} << 0 << 100 << "0:0";
        QTest::newRow("empty map: the header only") << QList<int>{} << 50 << 100 << "0:0";
    }
    void pagePlan()
    {
        QFETCH(QList<int>, needed);
        QFETCH(int, firstFree);
        QFETCH(int, page);
        QFETCH(QString, plan);
        QStringList pages;
        for (const StPage &p : PagePlan(needed, firstFree, page))
            pages.append(QStringLiteral("%1:%2%3").arg(p.FirstRow).arg(p.RowCount).arg(p.ScaledAlone ? "*" : ""));
        QCOMPARE(pages.join(QLatin1Char(' ')), plan);
    }

    // ---- The map ----
    void mapFromFixture()
    {
        FakeToolsHost host;
        BuildFixture(host);
        auto *map = new CWholeMap(host);
        QPointer<CWholeMap> alive(map);
        map->showWindow(host.referenceNode, host.networkInterface, 0);
        QVERIFY(map->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(map->windowModality(), Qt::ApplicationModal);
        QCOMPARE(map->windowTitle(), QStringLiteral("一覧マップ"));

        struct Expect {
            int depth;
            QByteArray mac;
            int parentPort;
            int ownPort;
            QString vlan;
            int status;
            int height;
        };
        const QList<Expect> expected{
            {0, Mac(0x5c, 0), -1, 0, QString(), 0, 80},
            {1, Mac(0x5c, 1), 1, 3, "1(A)\n10(T)\n20(T)", 7, 124},
            {2, Mac(0x7e, 1), 5, 0, "1", 6, 80},
            {2, Mac(0xda, 1), 6, 0, "1\n2\n", 0, 124},
            {2, Mac(0x7e, 2), 7, 0, QString(), 0, 80},
            {1, Mac(0x5a, 1), 2, 0, QString(), 4, 80},
            {1, Mac(0x5c, 2), 205, 1, QString(), 0, 80},
            {2, Mac(0x7e, 3), 403, 0, QString(), 16, 80},
        };
        const QList<stLayerInfo> &rows = map->LayerInfoList();
        QCOMPARE(rows.size(), expected.size());
        int sum = 0;
        for (int i = 0; i < rows.size(); ++i) {
            const QString where = QStringLiteral("row %1").arg(i);
            QVERIFY2(rows.at(i).Depth == expected.at(i).depth, qPrintable(where));
            QVERIFY2(rows.at(i).MacAddr == expected.at(i).mac, qPrintable(where));
            QVERIFY2(rows.at(i).ParentPortNum == expected.at(i).parentPort, qPrintable(where));
            QVERIFY2(rows.at(i).PortNum == expected.at(i).ownPort, qPrintable(where));
            QVERIFY2(rows.at(i).VlanText == expected.at(i).vlan, qPrintable(where));
            QVERIFY2(rows.at(i).PortStatus == expected.at(i).status, qPrintable(where));
            QVERIFY2(rows.at(i).Height == expected.at(i).height, qPrintable(where));
            sum += rows.at(i).Height;
        }
        // The long comment line widens its box and the canvas with it.
        const int widest = rows.last().Width;
        QVERIFY(widest > rows.at(2).Width);
        const QSize canvas = map->Canvas()->size();
        QCOMPARE(canvas.width(), qMax(853, 2 * 100 + widest + 30));
        QCOMPARE(map->TotalHeight(), canvas.height());
        QCOMPARE(canvas.height(), map->Form().scrollArea->height() >= sum ? sum : sum + 30);
        QVERIFY(!map->Form().date->text().isEmpty());

        // The connector of the stack shows its ports as unit and port.
        QStringList texts;
        for (QLabel *label : map->Canvas()->findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY(texts.contains(QStringLiteral("2.5")));
        QVERIFY(texts.contains(QStringLiteral("3.3")));
        QVERIFY(texts.contains(QStringLiteral("1(A)\n10(T)\n20(T)")));
        QVERIFY(texts.contains(QStringLiteral("ap-lobby\n02:5a:00:00:00:01\nWLX413\n-")));
        QVERIFY(texts.contains(QStringLiteral("192.168.1.20\nAcme\nCamera X\nentrance\n")));

        map->resize(1052, 808);
        const QString png = ArtefactPath(QStringLiteral("fixture"));
        QVERIFY(map->grab().save(png));
        map->close();
        QTRY_VERIFY(alive.isNull());
    }

    // A terminal's large picture is decoded off the GUI thread: once it is there, the
    // map shows it fitted in its label without being drawn again.
    void terminalPictureShownOnceDecoded()
    {
        const QString name = QStringLiteral("zz_map_%1.png").arg(QCoreApplication::applicationPid());
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/icon/") + name;
        struct Remove {
            QString path;
            ~Remove() { QFile::remove(path); }
        } remove{path};
        QImage picture(QSize(2048, 2048), QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QByteArray bytes = PictureFixtures::Encoded(picture, "PNG");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();

        FakeToolsHost host;
        const QByteArray root = Mac(0x5c, 0);
        const QByteArray terminal = Mac(0x7e, 1);
        FakeToolsHost::Device sw;
        sw.type = MODELTYPE_SWITCH;
        host.SetDevice(root, sw);
        FakeToolsHost::Device term;
        term.iconFile = name;
        host.SetDevice(terminal, term);
        host.AddRow(Mac(0xcc, 1), 1, root);
        host.AddRow(root, 3, terminal);
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(root, Mac(0xcc, 1), 0);
        QCOMPARE(map.LayerInfoList().size(), 2);
        // 2048 x 2048 within the label's 65 x 50.
        const auto shown = [&map] {
            for (const QLabel *label : map.Canvas()->findChildren<QLabel *>()) {
                if (label->pixmap(Qt::ReturnByValue).size() == QSize(50, 50))
                    return true;
            }
            return false;
        };
        QVERIFY(!shown());
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 30000);
    }

    // A label file names a terminal's picture, and what stands under that name in the
    // icon folder beside the executable is a FIFO (or a link to one): the map opens
    // whole and at once, the terminal without a picture, and nothing waits on the FIFO.
    void terminalPictureNotRegularNeverWaits_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a FIFO") << false;
        QTest::newRow("a link to a FIFO") << true;
    }

    void terminalPictureNotRegularNeverWaits()
    {
        QFETCH(bool, link);
        const CIconFolderFifo icon(link);
        QVERIFY(icon.Made());
        const QString fifo = icon.Fifo();
        const QString name = icon.Name();

        FakeToolsHost host;
        const QByteArray root = Mac(0x5c, 0);
        const QByteArray terminal = Mac(0x7e, 1);
        FakeToolsHost::Device sw;
        sw.type = MODELTYPE_SWITCH;
        host.SetDevice(root, sw);
        FakeToolsHost::Device term;
        term.iconFile = name;
        host.SetDevice(terminal, term);
        host.AddRow(Mac(0xcc, 1), 1, root);
        host.AddRow(root, 3, terminal);
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^picture .*zz_fifo.*\\.png not shown: no regular file$")));
        CFifoWatchdog watchdog(fifo);
        map.showWindow(root, Mac(0xcc, 1), 0);
        // The picture is looked at on the picture cache's worker, which says it refused it.
        if (CQvzPictureCache *cache = CQvzPictureCache::Shared())
            QTRY_COMPARE_WITH_TIMEOUT(cache->Pending(), 0, 30000);
        QApplication::processEvents();
        const bool waited = watchdog.Stop();
        QVERIFY2(!waited, "the window waited on a FIFO");
        QCOMPARE(map.LayerInfoList().size(), 2);
        // The switch's picture and nothing for the terminal.
        int pictures = 0;
        for (const QLabel *label : map.Canvas()->findChildren<QLabel *>())
            pictures += label->pixmap(Qt::ReturnByValue).isNull() ? 0 : 1;
        QCOMPARE(pictures, 1);
    }

    void onlyTheRoot()
    {
        FakeToolsHost host;
        const QByteArray root = Mac(0x5c, 0);
        FakeToolsHost::Device sw;
        sw.type = MODELTYPE_SWITCH;
        host.SetDevice(root, sw);
        host.AddRow(Mac(0xcc, 1), 1, root);
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(root, Mac(0xcc, 1), 0);
        QCOMPARE(map.LayerInfoList().size(), 1);
        QCOMPARE(map.Canvas()->size(), QSize(853, 80));
        QCOMPARE(map.TotalHeight(), 80);
    }

    // The legend in either language: its texts whole, none struck by the line picture.
    void legend_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("japanese") << false;
        QTest::newRow("english") << true;
    }

    void legend()
    {
        QFETCH(bool, english);
        QTranslator translator;
        if (english) {
            const QString qm = qEnvironmentVariable("MESHLOOK_BIN_DIR") + QStringLiteral("/Meshlook_en.qm");
            QVERIFY2(translator.load(qm), qPrintable(qm));
            QCoreApplication::installTranslator(&translator);
        }
        FakeToolsHost host;
        BuildFixture(host);
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(host.referenceNode, host.networkInterface, 0);
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const auto &form = map.Form();
        for (QLabel *text : {form.parentPortNum, form.myPortNum, form.vlanid}) {
            QVERIFY2(text->fontMetrics().horizontalAdvance(text->text()) <= text->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(text->text()).arg(
                         text->fontMetrics().horizontalAdvance(text->text())).arg(text->width())));
            QVERIFY2(text->fontMetrics().height() <= text->height(), qPrintable(text->text()));
            QVERIFY2(text->parentWidget()->rect().contains(text->geometry()), qPrintable(text->text()));
        }
        QVERIFY(!form.vlanid->geometry().intersects(form.lineLabel->geometry()));
        QVERIFY(!form.parentPortNum->geometry().intersects(form.myPortNum->geometry()));
        // The legend is see-through: grab it with the map's dark ground behind it.
        const QRect legendArea(form.legendLabelWidget->mapTo(&map, QPoint()), form.legendLabelWidget->size());
        QVERIFY(map.grab(legendArea).save(
            ArtefactPath(QStringLiteral("legend_%1").arg(QTest::currentDataTag()))));
        QCoreApplication::removeTranslator(&translator);
        map.close();
    }

    // A refresh takes the reference node anew: an absent one leaves an empty map,
    // with the legend's text black.
    void refreshMovesTheRoot()
    {
        FakeToolsHost host;
        BuildFixture(host);
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(host.referenceNode, host.networkInterface, 0);
        QCOMPARE(map.LayerInfoList().size(), 8);

        host.referenceNode = Mac(0x5c, 1);
        map.Form().updateButton->click();
        QCOMPARE(map.LayerInfoList().first().MacAddr, Mac(0x5c, 1));
        // From S1, S0 is a child (S1 reports it on port 3) with S0's other devices below.
        QCOMPARE(map.LayerInfoList().at(1).MacAddr, Mac(0x5c, 0));
        QCOMPARE(map.LayerInfoList().at(1).ParentPortNum, 3);
        QCOMPARE(map.LayerInfoList().at(1).PortNum, 1);

        host.referenceNode = Mac(0x11, 1);
        map.Form().updateButton->click();
        QVERIFY(map.LayerInfoList().isEmpty());
        QCOMPARE(map.TotalHeight(), 0);
        QCOMPARE(map.Form().scrollAreaWidgetContents->size(), QSize(0, 0));
        QCOMPARE(map.Form().legendLabelWidget->palette().color(QPalette::WindowText), QColor(Qt::black));
    }

    // ---- Printing ----
    void printToPdf_data()
    {
        QTest::addColumn<int>("printSize");
        QTest::addColumn<int>("paper");
        QTest::newRow("A4") << 0 << int(QPageSize::A4);
        QTest::newRow("A6") << 1 << int(QPageSize::A6);
        QTest::newRow("other values print A4") << 7 << int(QPageSize::A4);
    }
    void printToPdf()
    {
        QFETCH(int, printSize);
        QFETCH(int, paper);
        FakeToolsHost host;
        BuildFixture(host);
        // A tall map: forty more terminals below S1.
        for (int i = 0; i < 40; ++i) {
            FakeToolsHost::Device term;
            term.ipAddress = QStringLiteral("192.168.2.%1").arg(i + 1);
            host.SetDevice(Mac(0x7f, i), term);
            host.AddRow(Mac(0x5c, 1), 10 + i, Mac(0x7f, i));
            host.SetPort(Mac(0x5c, 1), 10 + i, i % 2 ? 6 : 9);
        }
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(host.referenceNode, host.networkInterface, printSize);

        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        map.PaperSizeSpecific(&printer);
        QCOMPARE(int(printer.pageLayout().pageSize().id()), paper);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
        QCOMPARE(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(5, 5, 10, 15));
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
        printer.setOutputFileName(pdf);
        map.redrawPreview(&printer);
        WaitForThePrintout();

        // Every row on exactly one page, in order, and more than one page.
        const QList<StPage> plan = map.LastPagePlan();
        QVERIFY(plan.size() > 1);
        int next = 0;
        for (const StPage &page : plan) {
            QCOMPARE(page.FirstRow, next);
            QVERIFY(!page.ScaledAlone);
            next += page.RowCount;
        }
        QCOMPARE(next, map.LayerInfoList().size());
        QVERIFY(QFileInfo(pdf).size() > 1000);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("/Type /Page\n") + 0, plan.size());
        // The screen has its white text back.
        QCOMPARE(map.Form().scrollAreaWidgetContents->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(map.Form().Hanrei_Text->palette().color(QPalette::WindowText), QColor(Qt::white));
        if (printSize == 1) {
            const QString kept = ArtefactPath(QStringLiteral("A6")).replace(QLatin1String(".png"), QLatin1String(".pdf"));
            QFile::remove(kept);
            QVERIFY(QFile::copy(pdf, kept));
        }
    }

    // A row taller than a page would never fit the page rule: it is printed alone,
    // scaled down, and the sequence ends.
    void rowTallerThanAPage()
    {
        FakeToolsHost host;
        const QByteArray root = Mac(0x5c, 0), tall = Mac(0x7e, 1), after = Mac(0x7e, 2);
        FakeToolsHost::Device sw;
        sw.type = MODELTYPE_SWITCH;
        host.SetDevice(root, sw);
        host.AddRow(root, 1, tall);
        host.AddRow(root, 2, after);
        QList<CModelVlanPortInfo> many;
        for (int id = 2; id < 400; ++id)
            many.append(Tagged(id));
        host.SetVlans(root, 1, many);
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(root, QByteArray(), 1);
        QCOMPARE(map.LayerInfoList().at(1).Height, 68 + 28 * (kMaxVlanLines - 1));

        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        map.PaperSizeSpecific(&printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("tall.pdf")));
        map.redrawPreview(&printer);
        WaitForThePrintout();
        const QList<StPage> plan = map.LastPagePlan();
        QCOMPARE(plan.size(), 3);
        QCOMPARE(plan.at(0).RowCount, 1);
        QCOMPARE(plan.at(1).FirstRow, 1);
        QCOMPARE(plan.at(1).RowCount, 1);
        QVERIFY(plan.at(1).ScaledAlone);
        QCOMPARE(plan.at(2).FirstRow, 2);
    }

    // A printout that cannot begin says what failed: the file that cannot be written,
    // not a lack of memory.
    void painterThatCannotStart()
    {
        RecordingDialogs dialogs;
        FakeToolsHost host;
        BuildFixture(host);
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(host.referenceNode, host.networkInterface, 0);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = QStringLiteral("/nonexistent-folder-of-meshlook/map.pdf");
        printer.setOutputFileName(pdf);
        map.redrawPreview(&printer);
        WaitForThePrintout();
        QCOMPARE(dialogs.Boxes().size(), 1);
        const QString text = dialogs.Boxes().first().value(QStringLiteral("text")).toString();
        QCOMPARE(text, CWholeMap::getMessageTable(CWholeMap::MESSAGE_PRINT_FILE_NOT_WRITTEN).arg(pdf));
        QVERIFY(text.contains(pdf));
        QVERIFY(!text.contains(QStringLiteral("A6")));
        QVERIFY(CWholeMap::getMessageTable(CWholeMap::MESSAGE_PRINT_OUT_OF_MEMORY).contains(QStringLiteral("A6")));
        QCOMPARE(map.Form().scrollAreaWidgetContents->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    // What a printout to a file must be before it takes the file's name: a PDF whose
    // cross-reference table is where its trailer says.
    void wholePdf_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("whole");
        QTest::newRow("written whole") << 0 << true;
        QTest::newRow("cut half-way") << 1 << false;
        QTest::newRow("cut in the trailer") << 2 << false;
        QTest::newRow("a stretch in the middle missing") << 3 << false;
        QTest::newRow("empty") << 4 << false;
        QTest::newRow("the trailer alone") << 5 << false;
    }
    void wholePdf()
    {
        QFETCH(int, cut);
        QFETCH(bool, whole);
        FakeToolsHost host;
        BuildFixture(host);
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(host.referenceNode, host.networkInterface, 1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        map.redrawPreview(&printer);
        WaitForThePrintout();
        QByteArray bytes;
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
        }
        QVERIFY(bytes.size() > 1000);
        const int trailer = bytes.lastIndexOf("startxref");
        QVERIFY(trailer > 0);
        switch (cut) {
        case 1: bytes.truncate(bytes.size() / 2); break;
        case 2: bytes.chop(3); break;
        case 3: bytes.remove(bytes.size() / 2, 100); break;
        case 4: bytes.clear(); break;
        case 5: bytes = bytes.mid(trailer); break;
        default: break;
        }
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();
        QCOMPARE(IsWholePdf(pdf), whole);
    }

    // A printout whose file cannot be written whole (the disk fills up half-way): a box
    // names the file, and no cut map is left under its name; an older map of that
    // name stays as it was, and nothing else is left beside it.
    void printThatFailsPartWay_data()
    {
        QTest::addColumn<QByteArray>("older");
        QTest::newRow("a new file") << QByteArray();
        QTest::newRow("over an older map") << QByteArray("%PDF-1.4 an older map\n");
    }
    void printThatFailsPartWay()
    {
        QFETCH(QByteArray, older);
        RecordingDialogs dialogs;
        FakeToolsHost host;
        BuildFixture(host);
        for (int i = 0; i < 40; ++i) {
            FakeToolsHost::Device term;
            term.ipAddress = QStringLiteral("192.168.2.%1").arg(i + 1);
            host.SetDevice(Mac(0x7f, i), term);
            host.AddRow(Mac(0x5c, 1), 10 + i, Mac(0x7f, i));
        }
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(host.referenceNode, host.networkInterface, 0);
        QTemporaryDir dir;
        const auto print = [&map](const QString &path) {
            QPrinter printer(QPrinter::HighResolution);
            map.PaperSizeSpecific(&printer);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            map.redrawPreview(&printer);
            WaitForThePrintout();
            QCOMPARE(printer.outputFileName(), path);
        };

        // The whole printout first: its size puts the full disk half-way through it.
        const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
        print(whole);
        QVERIFY(dialogs.Boxes().isEmpty());
        const qint64 size = QFileInfo(whole).size();
        QVERIFY2(size > 16384, qPrintable(QString::number(size)));
        {
            QFile file(whole);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().trimmed().endsWith("%%EOF"));
        }

        const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
        if (!older.isEmpty()) {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(older), qint64(older.size()));
        }
        {
            CFileSizeLimit full(rlim_t(size / 2));
            QVERIFY(full.IsSet());
            print(pdf);
        }
        QCOMPARE(dialogs.Boxes().size(), 1);
        const QJsonObject box = dialogs.Boxes().first();
        QCOMPARE(box.value(QStringLiteral("text")).toString(),
                 CWholeMap::getMessageTable(CWholeMap::MESSAGE_PRINT_FILE_CUT).arg(QDir::toNativeSeparators(pdf)));
        QCOMPARE(box.value(QStringLiteral("icon")).toInt(), int(QMessageBox::Warning));
        QCOMPARE(box.value(QStringLiteral("title")).toString(), map.windowTitle());
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (older.isEmpty()) {
            QCOMPARE(left, QStringList{QStringLiteral("whole.pdf")});
        } else {
            QCOMPARE(left, (QStringList{QStringLiteral("map.pdf"), QStringLiteral("whole.pdf")}));
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), older);
        }
        QCOMPARE(map.Form().scrollAreaWidgetContents->palette().color(QPalette::WindowText), QColor(Qt::white));

        // With room again the same printout is written whole, over the older map too.
        print(pdf);
        QCOMPARE(dialogs.Boxes().size(), 1);
        QCOMPARE(QFileInfo(pdf).size(), size);
        left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(left, (QStringList{QStringLiteral("map.pdf"), QStringLiteral("whole.pdf")}));

        if (older.isEmpty()) {
            // The box as the user sees it.
            QMessageBox shown(QMessageBox::Warning, box.value(QStringLiteral("title")).toString(),
                              box.value(QStringLiteral("text")).toString(), QMessageBox::Ok, &map);
            shown.show();
            QVERIFY(shown.grab().save(ArtefactPath(QStringLiteral("print_cut"))));
        }
    }

    // A printout killed half-way (here by a file-size limit whose signal ends the
    // process, as a kill would) leaves its temporary in the record of temporaries: the
    // next start removes it, and nothing of the print is left beside the map.
    void printKilledLeavesNothingAfterTheNextStart()
    {
        QTemporaryDir data;
        QTemporaryDir out;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MESHLOOK_TEST_PRINT_RECORD"), data.path());
        env.insert(QStringLiteral("MESHLOOK_TEST_PRINT_TO"), out.filePath(QStringLiteral("map.pdf")));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("printKilledHalfWay")});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(!QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty(),
                 "the killed print left nothing to clear");

        // The next start.
        QvzRemoveSaveLeftovers(data.path());
        QvzStartStagingRecord(QString());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    }
    // The child of the test above: a print of a tall map under a size limit it dies of.
    void printKilledHalfWay()
    {
        const QString record = qEnvironmentVariable("MESHLOOK_TEST_PRINT_RECORD");
        const QString pdf = qEnvironmentVariable("MESHLOOK_TEST_PRINT_TO");
        if (record.isEmpty() || pdf.isEmpty())
            QSKIP("run by printKilledLeavesNothingAfterTheNextStart");
        FakeToolsHost host;
        BuildFixture(host);
        for (int i = 0; i < 40; ++i) {
            FakeToolsHost::Device term;
            term.ipAddress = QStringLiteral("192.168.2.%1").arg(i + 1);
            host.SetDevice(Mac(0x7f, i), term);
            host.AddRow(Mac(0x5c, 1), 10 + i, Mac(0x7f, i));
        }
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(host.referenceNode, host.networkInterface, 0);
        // As the window does at start: the record is kept in the data folder.
        QvzRemoveSaveLeftovers(record);
        QPrinter printer(QPrinter::HighResolution);
        map.PaperSizeSpecific(&printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        struct sigaction deadly {};
        deadly.sa_handler = SIG_DFL;
        sigemptyset(&deadly.sa_mask);
        QCOMPARE(sigaction(SIGXFSZ, &deadly, nullptr), 0);
        rlimit limit {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        limit.rlim_cur = 8192;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        map.redrawPreview(&printer);
        WaitForThePrintout();
        QFAIL("the print was not cut");
    }

    void printWindowThreadMakesNoFileCall_data()
    {
        CFailingSave::AddRows();
    }
    // Once the pages are drawn, the window's thread hands the printout over and makes no
    // call on a path (a disk or mount that stalls would stall the window): the map is
    // written, or a box says why not, when the worker is done.
    void printWindowThreadMakesNoFileCall()
    {
        QFETCH(QString, failing);
        RecordingDialogs dialogs;
        FakeToolsHost host;
        BuildFixture(host);
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(host.referenceNode, host.networkInterface, 1);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        map.PaperSizeSpecific(&printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // A printout before: what a first one loads once (fonts) is loaded.
        printer.setOutputFileName(dir.filePath(QStringLiteral("first.pdf")));
        map.redrawPreview(&printer);
        WaitForThePrintout();
        QVERIFY(dialogs.Boxes().isEmpty());

        const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
        printer.setOutputFileName(pdf);
        CFailingSave save(failing);
        if (!save.Place(dir.path(), pdf))
            MESHLOOK_SKIP_NEEDS_ROOT("a read-only mount is made by root only");
        CThreadSyscalls trace;
        THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
        QVERIFY(save.Arm());
        map.redrawPreview(&printer);
        WaitForThePrintout();
        const QStringList calls = trace.Stop();
        save.Disarm();
        QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));
        const QString shown = QDir::toNativeSeparators(pdf);
        switch (save.Fault()) {
        case EQvzSaveFault::kNone:
            QVERIFY(dialogs.Boxes().isEmpty());
            QVERIFY(IsWholePdf(pdf));
            return;
        case EQvzSaveFault::kFifo:
            QCOMPARE(dialogs.Boxes().size(), 1);
            QCOMPARE(dialogs.Boxes().first().value(QStringLiteral("text")).toString(), save.UserText(pdf));
            return;
        case EQvzSaveFault::kNoSpace:
        case EQvzSaveFault::kSizeLimit:
            QCOMPARE(dialogs.Boxes().size(), 1);
            QCOMPARE(dialogs.Boxes().first().value(QStringLiteral("text")).toString(),
                     CWholeMap::getMessageTable(CWholeMap::MESSAGE_PRINT_FILE_CUT).arg(shown));
            break;
        default:
            QCOMPARE(dialogs.Boxes().size(), 1);
            QCOMPARE(dialogs.Boxes().first().value(QStringLiteral("text")).toString(),
                     CWholeMap::getMessageTable(CWholeMap::MESSAGE_PRINT_FILE_NOT_WRITTEN).arg(shown));
            break;
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("first.pdf")});
    }

    // A file name that is a link: the link stays, the file it points to gets the map.
    void printThroughALink()
    {
        RecordingDialogs dialogs;
        FakeToolsHost host;
        BuildFixture(host);
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(host.referenceNode, host.networkInterface, 1);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("maps")));
        const QString real = dir.filePath(QStringLiteral("maps/real.pdf"));
        const QString link = dir.filePath(QStringLiteral("map.pdf"));
        QVERIFY(QFile::link(real, link));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(link);
        map.redrawPreview(&printer);
        WaitForThePrintout();
        QVERIFY(dialogs.Boxes().isEmpty());
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(IsWholePdf(real));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("maps"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("real.pdf")});
    }

    // 150 devices whose links carry all 4094 VLANs: every row lies on the canvas (a
    // widget is at most 16,777,215 pixels high), so every row is drawn.
    void everyRowOnTheCanvas()
    {
        FakeToolsHost host;
        const QByteArray root = Mac(0x5c, 0);
        FakeToolsHost::Device sw;
        sw.type = MODELTYPE_SWITCH;
        host.SetDevice(root, sw);
        QList<CModelVlanPortInfo> all;
        for (int id = 1; id <= 4094; ++id)
            all.append(Tagged(id));
        for (int i = 0; i < 150; ++i) {
            host.AddRow(root, quint32(i + 1), Mac(0x7e, i));
            host.SetVlans(root, quint32(i + 1), all);
        }
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(root, QByteArray(), 0);
        const QList<stLayerInfo> &rows = map.LayerInfoList();
        QCOMPARE(rows.size(), 151);
        int sum = 0;
        for (const stLayerInfo &row : rows)
            sum += row.Height;
        QVERIFY(sum <= QWIDGETSIZE_MAX);
        QCOMPARE(map.Canvas()->height(), map.Form().scrollArea->height() >= sum ? sum : sum + 30);
        QCOMPARE(map.TotalHeight(), map.Canvas()->height());
    }

    // The preview opens on the map's pages; its picture is kept as an artefact.
    void previewScreenshot()
    {
        RecordingDialogs dialogs;
        dialogs.dialogs.SetAwaitAnswers(true);
        FakeToolsHost host;
        BuildFixture(host);
        CWholeMap map(host);
        map.setAttribute(Qt::WA_DeleteOnClose, false);
        map.showWindow(host.referenceNode, host.networkInterface, 1);
        bool grabbed = false;
        QTimer::singleShot(0, this, [&] {
            const QList<QDialog *> open = dialogs.dialogs.OpenDialogs();
            QVERIFY(!open.isEmpty());
            auto *preview = qobject_cast<QPrintPreviewDialog *>(open.last());
            QVERIFY(preview);
            QCOMPARE(preview->size(), QSize(870, 640));
            QVERIFY(!(preview->windowFlags() & Qt::WindowContextHelpButtonHint));
            grabbed = preview->grab().save(ArtefactPath(QStringLiteral("preview")));
            dialogs.dialogs.QueueExecAnswer(QDialog::Rejected);
        });
        map.Form().printButton->click();
        QVERIFY(grabbed);
        QVERIFY(!map.LastPagePlan().isEmpty());
    }
};

QTEST_MAIN(TestWholeMap)
#include "tst_tools_wholemap.moc"
