// The connected-device list's rules without a window: VLAN texts, the address a row
// shows and opens, the restored current cell, the icon list, the web-access URL and
// its check, the edit popup's title and cells, the typed power figure, and the cell
// widgets.

#include "support/PictureFixtures.h"
#include "common/QvzTiming.h"
#include "views/DeviceListCells.h"
#include "views/DeviceListRules.h"
#include "views/QvzPictureCache.h"
#include "views/ViewShared.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <limits>

// Lets QtTest keep the membership list of vlanText_data() in a column. The macro has to stand
// outside any namespace and before the column is added.
Q_DECLARE_METATYPE(QList<CModelVlanPortInfo>)

namespace {

// Besides real VLAN ids the tests pass -1 and -2 through these two helpers; those ids mark an
// unknown and a failed membership.
CModelVlanPortInfo Access(int id)
{
    return CModelVlanPortInfo(id, VLAN_PORT_KIND_ACCESS);
}

CModelVlanPortInfo Tagged(int id)
{
    return CModelVlanPortInfo(id, VLAN_PORT_KIND_TAGGED);
}

const QByteArray kMac = QByteArray::fromHex("00a0de010203");
// Differs from kMac in the last byte only, so a comparison that stops early would mix up the two
// devices.
const QByteArray kOther = QByteArray::fromHex("00a0de0102ff");

} // namespace

// Drives the list's rules as free functions, mostly through tables: QtTest runs a _data slot
// first, then the slot of the same name once for each row. The icon tests read folders through the
// shared picture cache, which answers from a worker, so they call Settle() before they compare.
// The widget tests build cells under a parent on the stack, which deletes them when the test
// function ends.
class TestViewsDeviceList : public QObject
{
    Q_OBJECT

private slots:
    void vlanText_data()
    {
        QTest::addColumn<QList<CModelVlanPortInfo>>("memberships");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<CModelVlanPortInfo>{} << "...";
        QTest::newRow("one access") << QList<CModelVlanPortInfo>{Access(10)} << "10";
        // Access memberships alone are written as bare numbers. The marks (A) and (T) appear once
        // a tagged membership is in the list, as the next row shows.
        QTest::newRow("two access") << QList<CModelVlanPortInfo>{Access(10), Access(20)} << "10,20";
        QTest::newRow("access with tagged")
            << QList<CModelVlanPortInfo>{Access(1), Tagged(10), Tagged(20)} << "1(A),10(T),20(T)";
        QTest::newRow("tagged only") << QList<CModelVlanPortInfo>{Tagged(5)} << "5(T)";
        // One id of -1 replaces the whole text, wherever it stands: here memberships come both
        // before and after it.
        QTest::newRow("unknown wins over what came before")
            << QList<CModelVlanPortInfo>{Access(1), Tagged(10), Tagged(-1), Tagged(20)} << "不明";
        QTest::newRow("failed wins over what came before")
            << QList<CModelVlanPortInfo>{Access(1), Access(-2)} << "取得失敗";
        // The cast makes a kind that is neither access nor tagged. Its separator is still written
        // but neither number nor mark, which gives "1,", and the access entry stays unmarked
        // because nothing is tagged.
        QTest::newRow("another kind adds nothing")
            << QList<CModelVlanPortInfo>{Access(1), CModelVlanPortInfo(7, static_cast<EVlanPortKind>(5))} << "1,";
    }
    void vlanText()
    {
        QFETCH(QList<CModelVlanPortInfo>, memberships);
        QFETCH(QString, text);
        QCOMPARE(QvzVlanText(memberships), text);
    }

    // The same pings go through two functions, one for the address a row shows and one for the
    // address it opens. They agree in every row but the last.
    void addresses_data()
    {
        QTest::addColumn<QvzPingAddresses>("pings");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("opened");
        const QString detail = QStringLiteral("192.168.1.5");
        QTest::newRow("no ping: the detail record") << QvzPingAddresses{} << detail << detail;
        QTest::newRow("another device's ping")
            << QvzPingAddresses{{kOther, QStringLiteral("10.0.0.9")}} << detail << detail;
        // Two answers of the same device: the first in the list counts, not the latest.
        QTest::newRow("the ping's address")
            << QvzPingAddresses{{kMac, QStringLiteral("10.0.0.1")}, {kMac, QStringLiteral("10.0.0.2")}}
            << "10.0.0.1" << "10.0.0.1";
        // The shown address skips the empty ping and takes 10.0.0.2. The opened one stops at the
        // device's first ping, although it is empty, and falls back neither to the next ping nor
        // to the detail record.
        QTest::newRow("a ping without address")
            << QvzPingAddresses{{kMac, QString()}, {kMac, QStringLiteral("10.0.0.2")}} << "10.0.0.2" << "";
    }
    void addresses()
    {
        QFETCH(QvzPingAddresses, pings);
        QFETCH(QString, listed);
        QFETCH(QString, opened);
        QCOMPARE(QvzListAddressText(kMac, pings, QStringLiteral("192.168.1.5")), listed);
        QCOMPARE(QvzBrowseAddressText(kMac, pings, QStringLiteral("192.168.1.5")), opened);
    }

    void restoredCell_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("expectedRow");
        QTest::addColumn<int>("expectedColumn");
        // With no rows the limit would be -1, but the result is held at 0. The column is kept,
        // since columns exist even in an empty table.
        QTest::newRow("empty table: row 0") << 5 << 4 << 0 << 0 << 4;
        QTest::newRow("row 7 of 3 rows: the last") << 7 << 4 << 3 << 2 << 4;
        QTest::newRow("kept") << 1 << 12 << 3 << 1 << 12;
        // -1 means that no cell was current. It must pass through unchanged, as raising it to 0
        // would select a cell the user never chose.
        QTest::newRow("no cell yet stays none") << -1 << -1 << 3 << -1 << -1;
        // The last valid index is the column count less one, so 20 becomes 12, while the 12 in the
        // row above is still in range.
        QTest::newRow("column past the end: the last") << 0 << 20 << 3 << 0 << 12;
    }
    void restoredCell()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, rows);
        QFETCH(int, expectedRow);
        QFETCH(int, expectedColumn);
        // Row and column are limited independently of each other: rows comes from the table row,
        // the column limit from the list's own constant.
        const StQvzCell cell = QvzRestoreCurrentCell(row, column, rows, kListColumnCount);
        QCOMPARE(cell.row, expectedRow);
        QCOMPARE(cell.column, expectedColumn);
    }

    // A folder of empty pictures "b.png", "A.png" and "others.png", a text file and a
    // directory named like a picture; folder gets its path with a slash at the end.
    static bool MakeIconFolder(const QTemporaryDir &dir, QString *folder)
    {
        // The files are only created and stay empty; each QFile closes at the end of its loop
        // round. notes.txt checks the filter on the ending, and the directory c.png made below
        // checks that only files count.
        for (const char *name : {"b.png", "A.png", "others.png", "notes.txt"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
        *folder = dir.path() + QStringLiteral("/");
        // mkdir returns false when the directory exists already, so a folder can be prepared only
        // once. Callers wrap the whole helper in QVERIFY.
        return QDir(dir.path()).mkdir(QStringLiteral("c.png"));
    }

    // What the picture cache's worker learns of a folder and its pictures, waited for
    // as the window waits for it: by asking again once the worker has answered.
    static void Settle(const QString &folder, const QString &selected)
    {
        CQvzPictureCache *pictures = CQvzPictureCache::Shared();
        // One round is not enough: the answer about the folder names the pictures, and asking
        // again then requests those. The number of rounds is bounded, and the result of the wait
        // is dropped, so a worker that does not answer shows up as a failed comparison in the
        // calling test and not as an endless loop.
        for (int round = 0; round < 5; ++round) {
            QvzIconList(folder, selected);
            QvzChosenIconPath(folder, selected);
            // Checked after asking, because only then does a count of 0 mean that both questions
            // were answered from what is known. Without a shared cache there is nothing to wait
            // for.
            if (!pictures || pictures->Pending() == 0)
                return;
            (void)QTest::qWaitFor([pictures] { return pictures->Pending() == 0; }, 30000);
        }
    }

    void iconList()
    {
        QTemporaryDir dir;
        QString folder;
        QVERIFY(MakeIconFolder(dir, &folder));

        // Without this the first call could return before the worker has listed the folder, and
        // the names below would be incomplete.
        Settle(folder, QStringLiteral("others.png"));
        QList<CIconItem> icons = QvzIconList(folder, QStringLiteral("others.png"));
        QStringList names;
        QList<bool> selected;
        for (const CIconItem &icon : icons) {
            names.append(icon.getIconName());
            selected.append(icon.getSelected());
        }
        // Files only, by name without regard to case, the built-in entry last.
        QCOMPARE(names, (QStringList{"A.png", "b.png", "others.png", "others.png"}));
        // Both entries named others.png are marked, the folder's file and the built-in one, since
        // the mark goes by name alone.
        QCOMPARE(selected, (QList<bool>{false, false, true, true}));
        QCOMPARE(icons.first().getIconPath(), folder + QStringLiteral("A.png"));
        QCOMPARE(icons.last().getIconPath(), QStringLiteral(":/QVZmonitor/Resources/others.png"));
        QVERIFY(icons.first().getIcon().pixmap(16).isNull()); // an empty file loads no picture

        // The case of the name counts.
        icons = QvzIconList(folder, QStringLiteral("a.png"));
        // The folder has A.png but not a.png, so nothing is marked and the path falls back to the
        // default picture.
        QCOMPARE(QvzChosenIconPath(icons), QStringLiteral("icon/A00_default.png"));
        icons = QvzIconList(folder, QStringLiteral("b.png"));
        QCOMPARE(QvzChosenIconPath(icons), folder + QStringLiteral("b.png"));

        // Without the folder only the built-in entry.
        Settle(dir.filePath(QStringLiteral("missing/")), QStringLiteral("b.png"));
        icons = QvzIconList(dir.filePath(QStringLiteral("missing/")), QStringLiteral("b.png"));
        QCOMPARE(icons.size(), 1);
        // The one entry left is the built-in others.png, and b.png was asked for. A choice that
        // cannot be found must not mark the built-in entry instead.
        QVERIFY(!icons.first().getSelected());
    }

    // The chooser shows every picture of the folder through the one picture reader: a
    // picture over its bounds is listed without a picture and never decoded.
    void iconListPictureBounds_data()
    {
        // The cases come from the shared picture fixtures. An invalid shown size stands for a
        // picture that has to be refused.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        for (const PictureFixtures::Case &c : PictureFixtures::Cases())
            QTest::newRow(c.name) << c.bytes << c.shown;
    }

    void iconListPictureBounds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("picture.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Compares the byte count, so a short write fails here and does not pass for a refused
        // picture later. The close that follows flushes the data before the worker reads the file.
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();

        // Taken before the first request, so the growth measured at the end covers the reading
        // done by the worker.
        const long peakBefore = PictureFixtures::PeakResidentKb();
        Settle(dir.path() + QStringLiteral("/"), QString());
        const QList<CIconItem> icons = QvzIconList(dir.path() + QStringLiteral("/"), QString());
        // A refused picture keeps its entry: the file and the built-in picture make two in either
        // case.
        QCOMPARE(icons.size(), 2);
        QCOMPARE(icons.first().getIconName(), QStringLiteral("picture.png"));
        QCOMPARE(icons.first().getIcon().isNull(), !shown.isValid());
        // Decoded at the size the list shows an icon: a larger picture fitted within it.
        const QSize cell(kQvzIconPictureWidth, kQvzIconPictureHeight);
        // A picture that fits within the cell keeps its size and is never enlarged. Otherwise it
        // is scaled with its proportions kept. A very flat picture, such as 10,000 x 1, would get
        // a height of 0 from the integer arithmetic, so each side is raised to at least 1.
        const QSize fitted = shown.boundedTo(cell) == shown
            ? shown
            : shown.scaled(cell, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (shown.isValid())
            QCOMPARE(icons.first().getIcon().availableSizes(), QList<QSize>{fitted});
        // A 16,000 x 16,000 grey picture takes 250 MB decoded.
        QVERIFY2(PictureFixtures::PeakResidentKb() - peakBefore < 128 * 1024,
                 qPrintable(QStringLiteral("grew by %1 kB").arg(PictureFixtures::PeakResidentKb() - peakBefore)));
    }

    // The chosen path read from the folder's names is the one the icon list marks, and
    // follows the folder when its pictures come and go.
    void chosenIconFromFolder_data()
    {
        // No expected path is listed: the test compares two ways of finding it, and the icon list
        // serves as the reference.
        QTest::addColumn<QString>("selected");
        QTest::newRow("a picture of the folder") << "b.png";
        QTest::newRow("upper-case name") << "A.png";
        QTest::newRow("the case of the name counts") << "a.png";
        QTest::newRow("others in the folder wins over the built-in") << "others.png";
        QTest::newRow("not a PNG") << "notes.txt";
        QTest::newRow("a folder named like a picture") << "c.png";
        QTest::newRow("not there") << "d.png";
        QTest::newRow("nothing chosen") << "";
    }

    void chosenIconFromFolder()
    {
        QFETCH(QString, selected);
        QTemporaryDir dir;
        QString folder;
        QVERIFY(MakeIconFolder(dir, &folder));
        const QString missing = dir.filePath(QStringLiteral("missing/"));
        // The folder is listed again every hundredth of its interval.
        QvzTiming::SetScalePercent(1);
        // Both folders are settled together, because each comparison below needs the worker's
        // answer for the folder it reads.
        const auto settle = [&] {
            Settle(folder, selected);
            Settle(missing, selected);
        };
        settle();

        // The left side works from the folder's names, the right side looks for the marked entry
        // of the full list. Any difference in case, file type or fallback between the two would
        // show here.
        QCOMPARE(QvzChosenIconPath(folder, selected), QvzChosenIconPath(QvzIconList(folder, selected)));
        QCOMPARE(QvzChosenIconPath(missing, selected), QvzChosenIconPath(QvzIconList(missing, selected)));

        // The folder changes between two reads.
        for (const char *name : {"b.png", "A.png", "others.png", "notes.txt"})
            QVERIFY(QFile::remove(dir.filePath(QLatin1String(name))));
        // The pictures are gone but the directory c.png is still there. Settling again gives the
        // cache the chance to notice the change before both ways are asked once more.
        settle();
        QCOMPARE(QvzChosenIconPath(folder, selected), QvzChosenIconPath(QvzIconList(folder, selected)));
        // With an empty choice filePath("") would name the folder itself, so a file name is put in
        // its place. It is not created, as the condition below excludes that row.
        QFile added(dir.filePath(selected.isEmpty() ? QStringLiteral("x.png") : selected));
        // c.png exists as a directory and cannot be opened for writing, so that row repeats the
        // comparison without adding a file.
        if (!selected.isEmpty() && selected != QLatin1String("c.png")) {
            QVERIFY(added.open(QIODevice::WriteOnly));
            added.close();
        }
        settle();
        QCOMPARE(QvzChosenIconPath(folder, selected), QvzChosenIconPath(QvzIconList(folder, selected)));
        // The scale is global to the program, so it is set back for the tests that run after this
        // one.
        QvzTiming::SetScalePercent(100);
    }

    // The terminal picture is found next to the executable, whatever the working directory.
    void iconPicturePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("loaded");
        // A relative path is joined to the directory of the executable. Absolute paths and
        // resource paths starting with ":/" pass unchanged, and an empty path stays empty, so it
        // does not turn into the directory itself.
        QTest::newRow("catalogue's relative path") << "icon/A00_default.png" << "/opt/meshlook/bin/icon/A00_default.png";
        QTest::newRow("chosen icon, already absolute") << "/opt/meshlook/bin/icon/b.png" << "/opt/meshlook/bin/icon/b.png";
        QTest::newRow("built-in picture") << ":/QVZmonitor/Resources/others.png" << ":/QVZmonitor/Resources/others.png";
        QTest::newRow("none") << "" << "";
    }
    void iconPicturePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, loaded);
        // The directory is an argument, so the rule can be checked with a path that need not exist
        // on the machine.
        QCOMPARE(QvzIconPicturePath(path, QStringLiteral("/opt/meshlook/bin")), loaded);
    }

    // Text and opening are separate: the text is built for any input, and the check then decides
    // whether it may be opened. A refused row therefore still has a text.
    void browseUrl_data()
    {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened"); // empty: nothing opens
        QTest::newRow("no template") << "" << "192.168.0.10" << "http://192.168.0.10" << "http://192.168.0.10";
        // Every <IP_ADDR> in the template is replaced, not just the first.
        QTest::newRow("address twice")
            << "https://<IP_ADDR>:8443/?host=<IP_ADDR>" << "10.0.0.1" << "https://10.0.0.1:8443/?host=10.0.0.1"
            << "https://10.0.0.1:8443/?host=10.0.0.1";
        QTest::newRow("template without the mark") << "http://mgmt.example/" << "10.0.0.1"
                                                   << "http://mgmt.example/" << "http://mgmt.example/";
        // The lower-case mark is not recognised and stays in the text, and a URL with that host is
        // refused.
        QTest::newRow("mark case counts") << "http://<ip_addr>/" << "10.0.0.1" << "http://<ip_addr>/" << "";
        QTest::newRow("other scheme refused") << "file:///etc/<IP_ADDR>" << "10.0.0.1" << "file:///etc/10.0.0.1"
                                              << "";
        QTest::newRow("javascript refused") << "javascript:alert('<IP_ADDR>')" << "10.0.0.1"
                                            << "javascript:alert('10.0.0.1')" << "";
        QTest::newRow("address not IPv4") << "" << "evil.example/x" << "http://evil.example/x" << "";
        // It begins like an IPv4 address, so the check has to look at the whole address and not
        // just its start.
        QTest::newRow("address with a path") << "" << "10.0.0.1/../x" << "http://10.0.0.1/../x" << "";
        QTest::newRow("empty address") << "" << "" << "http://" << "";
        // Four numbers with dots are not enough, each has to fit in 0 to 255.
        QTest::newRow("part over 255") << "" << "10.0.0.256" << "http://10.0.0.256" << "";
    }
    void browseUrl()
    {
        QFETCH(QString, urlTemplate);
        QFETCH(QString, address);
        QFETCH(QString, text);
        QFETCH(QString, opened);
        QCOMPARE(QvzBrowseUrlText(urlTemplate, address), text);
        const QUrl url = QvzCheckedBrowseUrl(urlTemplate, address);
        // A refusal is reported as an invalid QUrl, so a caller has to test isValid() before
        // opening. QUrl::toString() must also give back the same text, which shows that the check
        // changes nothing.
        QCOMPARE(url.isValid(), !opened.isEmpty());
        if (!opened.isEmpty())
            QCOMPARE(url.toString(), opened);
    }

    void editTitle_data()
    {
        QTest::addColumn<bool>("agentList");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const QString mac = QStringLiteral("00A0DE010203");
        // The second part takes the first of label, serial number and MAC address that is not
        // empty. The next two rows empty them one after the other.
        QTest::newRow("list: label") << false << "JXQ4810" << "core" << "S1" << "JXQ4810" << "(core)";
        QTest::newRow("list: serial") << false << "JXQ4810" << "" << "S1" << "JXQ4810" << "(S1)";
        QTest::newRow("list: MAC") << false << "JXQ4810" << "" << "" << "JXQ4810" << "(" + mac + ")";
        // Without a model the list puts the MAC address first, and the second part then stays
        // empty so that the address is not shown twice. A label, as in the next row, still fills
        // it.
        QTest::newRow("list: nothing at all") << false << "" << "" << "" << mac << "";
        QTest::newRow("list: no model, a label") << false << "" << "pc" << "" << mac << "(pc)";
        // The agent list leaves the first part empty when there is no model, so the MAC address is
        // free to be the second part.
        QTest::newRow("agents: nothing at all") << true << "" << "" << "" << "" << "(" + mac + ")";
        QTest::newRow("agents: serial") << true << "" << "" << "S9" << "" << "(S9)";
    }
    void editTitle()
    {
        QFETCH(bool, agentList);
        QFETCH(QString, model);
        QFETCH(QString, label);
        QFETCH(QString, serial);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const QPair<QString, QString> args =
            QvzEditTitleArgs(agentList, model, label, serial, QStringLiteral("00A0DE010203"));
        QCOMPARE(args.first, first);
        QCOMPARE(args.second, second);
    }

    // The three results for a column belong to the calls with (false, false), (true, false) and
    // (false, true). Label, comment and power can be edited for all three, model name and maker
    // not for a switch or access point, and the kind for a plain terminal only.
    void editableCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("switchOrAp");
        QTest::addColumn<bool>("dante");
        QTest::newRow("port") << 0 << false << false << false;
        QTest::newRow("snapshot") << 2 << false << false << false;
        QTest::newRow("kind") << 3 << true << false << false;
        QTest::newRow("label") << 4 << true << true << true;
        QTest::newRow("model name") << 5 << true << false << true;
        QTest::newRow("comment") << 6 << true << true << true;
        QTest::newRow("maker") << 7 << true << false << true;
        QTest::newRow("power") << 8 << true << true << true;
        QTest::newRow("address") << 9 << false << false << false;
        QTest::newRow("keep-alive") << 11 << false << false << false;
        // The last column is 12, so 13 has to be answered with false and not be looked up.
        QTest::newRow("past the end") << 13 << false << false << false;
    }
    void editableCells()
    {
        QFETCH(int, column);
        QFETCH(bool, terminal);
        QFETCH(bool, switchOrAp);
        QFETCH(bool, dante);
        QCOMPARE(QvzListCellEditable(column, false, false), terminal);
        QCOMPARE(QvzListCellEditable(column, true, false), switchOrAp);
        QCOMPARE(QvzListCellEditable(column, false, true), dante);
    }

    void powerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<double>("watts");
        // The figure is cut after one decimal: 12.345 gives 12.3. The next row tells cutting from
        // rounding, which would make 12.39 into 12.4.
        QTest::newRow("12.345 cut to 12.3") << "12.345" << true << 12.3;
        QTest::newRow("12.39 cut, not rounded") << "12.39" << true << 12.3;
        QTest::newRow("whole number") << "7" << true << 7.0;
        // A number outside 0 to 90 still counts as entered and is moved to the nearer limit; only
        // a text that is no number is rejected.
        QTest::newRow("below 0 held at 0") << "-5" << true << 0.0;
        QTest::newRow("above 90 held at 90") << "120" << true << 90.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("number then a letter") << "12.3a" << false << 0.0;
        QTest::newRow("comma decimal sign") << "1,5" << false << 0.0;
        // Number parsers may accept "inf", and the upper limit would then turn it into 90 W. It
        // has to be rejected before the limits are applied.
        QTest::newRow("infinity is no figure") << "inf" << false << 0.0;
        // Comparisons with NaN are false, so the limits alone would let it through as a power
        // figure.
        QTest::newRow("nan is no figure") << "nan" << false << 0.0;
        QTest::newRow("overflow is no figure") << "1e999" << false << 0.0;
    }
    void powerText()
    {
        QFETCH(QString, text);
        QFETCH(bool, entered);
        QFETCH(double, watts);
        // Lies outside the range the parser can return, so the last branch can tell that a
        // rejected text leaves the value untouched.
        double value = -1;
        QCOMPARE(QvzParsePowerText(text, &value), entered);
        if (entered)
            QCOMPARE(value, watts);
        else
            QCOMPARE(value, -1.0);
    }

    void limitText()
    {
        // A text over the limit is cut at 128 characters and keeps its beginning; it is not
        // refused.
        QCOMPARE(QvzLimitEditText(QString(200, QLatin1Char('x'))), QString(128, QLatin1Char('x')));
        QCOMPARE(QvzLimitEditText(QStringLiteral("short")), QStringLiteral("short"));
    }

    void snapshotCell_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("agent: ticked, disabled") << true << false;
        QTest::newRow("terminal off") << false << true;
    }
    void snapshotCell()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, enabled);
        QWidget parent;
        QCheckBox *box = nullptr;
        QWidget *cell = QvzNewSnapshotCell(&parent, QvzCellNameFromMac(kMac), ticked, enabled, QPalette(), &box);
        QVERIFY(box);
        // The check box returned through the pointer and the one found by object name must be the
        // same, so both ways of reaching it keep working.
        QCOMPARE(cell->findChild<QCheckBox *>(QStringLiteral("SnapshotCheckbox")), box);
        // The accessible name carries the device's address in coded form. It has to turn back into
        // the same bytes, since it ties the box to its row.
        QCOMPARE(QvzMacFromCellName(box->accessibleName()), kMac);
        QCOMPARE(box->isChecked(), ticked);
        QCOMPARE(box->isEnabled(), enabled);
    }

    void cellStyle_data()
    {
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<QString>("style");
        QTest::newRow("plain") << false << 12 << "QWidget {color: white;font-family: Meiryo UI; font-size : 12pt;}";
        // The background goes inside the same braces, after the font size. The comparison is on
        // the exact string, odd spacing included.
        QTest::newRow("red row")
            << true << 12 << "QWidget {color: white;font-family: Meiryo UI; font-size : 12pt;background:rgb(244,20,0);}";
        QTest::newRow("the row's own size") << false << 9 << "QWidget {color: white;font-family: Meiryo UI; font-size : 9pt;}";
        // -1 is what QFont::pointSize() returns for a font set in pixels. It must not reach the
        // style sheet, so 12 pt is used.
        QTest::newRow("no size known") << false << -1 << "QWidget {color: white;font-family: Meiryo UI; font-size : 12pt;}";
    }
    void cellStyle()
    {
        QFETCH(bool, highlighted);
        QFETCH(int, pointSize);
        QFETCH(QString, style);
        QCOMPARE(QvzCellStyleSheet(highlighted, QvzRowColourChanged(), pointSize), style);
    }

    void browserCell_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("button");
        QTest::newRow("an address") << "192.168.0.10" << true;
        QTest::newRow("0.0.0.0") << "0.0.0.0" << false;
        QTest::newRow("empty") << "" << false;
    }
    void browserCell()
    {
        QFETCH(QString, address);
        QFETCH(bool, button);
        QWidget parent;
        const StQvzBrowserCell cell = QvzNewBrowserCell(&parent, QvzCellNameFromMac(kMac), address);
        QCOMPARE(cell.container->parentWidget(), &parent);
        QCOMPARE(cell.button != nullptr, button);
        const QList<QLabel *> labels = cell.container->findChildren<QLabel *>();
        // One label in both cases: the address is shown in a label even when there is a button,
        // and the dashes take its place when there is none.
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), button ? address : QStringLiteral("----"));
        // Without an address the button is null, so nothing below may run.
        if (!button)
            return;
        QCOMPARE(QvzMacFromCellName(cell.button->accessibleName()), kMac);
        // With this mode a click on the button and a click on its arrow are separate, so the menu
        // does not open on the plain click.
        QCOMPARE(cell.button->popupMode(), QToolButton::MenuButtonPopup);
        // The order of the menu is fixed, opening first and the setting second, and the cell hands
        // out the very actions that are in the menu.
        QCOMPARE(cell.button->menu()->actions(), (QList<QAction *>{cell.openAction, cell.settingAction}));
        // Both actions carry the coded address as their data, so a triggered action identifies its
        // device without the button.
        QCOMPARE(QvzMacFromCellName(cell.openAction->data().toString()), kMac);
        QCOMPARE(QvzMacFromCellName(cell.settingAction->data().toString()), kMac);
    }
};

// Runs with a full application object, which the widgets, icons and pixmaps of these tests need.
QTEST_MAIN(TestViewsDeviceList)
#include "tst_views_devicelist.moc"
