// Values of an INI file that Qt's INI reader would read as objects: the reading of
// values checked against QSettings itself (with "@ByteArray(...)", which it decodes as
// safely as it spells, in place of the markers it would stream), and the lines left
// out of a file and of the program's own store.

#include "common/QvzFileLimits.h"
#include "common/QvzIniGuard.h"
#include "common/QvzSavedFiles.h"

#include "support/CutWrites.h"
#include "support/FifoTrap.h"
#include "support/FileKind.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// What QSettings gives for an element as it reads it.
QVariant AsRead(const QString &element)
{
    // The prefix "@ByteArray(" is 11 characters long and the closing parenthesis makes 12, so
    // "@ByteArray(abc)" with its 15 characters gives mid(11, 3), "abc". Both ends must match:
    // without the parenthesis the element stays text.
    if (element.startsWith(QLatin1String("@ByteArray(")) && element.endsWith(QLatin1Char(')')))
        return element.mid(11, element.size() - 12).toLatin1();
    // A doubled at sign is how a text that begins with one is written: "@@ByteArray(abc)" is read
    // as the string "@ByteArray(abc)", not as bytes.
    if (element.startsWith(QLatin1String("@@")))
        return element.mid(1);
    // The result is a string variant here and a byte array variant in the marker case. The tests
    // tell a decoded marker from plain text by that type.
    return element;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that can't be opened gives a text of its own, so a comparison never takes a missing
    // file for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY and QCOMPARE return from this helper alone: the failure is recorded, but
    // the calling test runs on. Such macros also need the function to return void.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// The backslashes are doubled, so the file holds the escapes as spelled and not the bytes they
// stand for. Decoding them is left to whoever reads the INI text.
const QByteArray kGarbled = "@Variant(\\0\\0\\0\\xGB2310\\0\\x1)";

// Puts in place at `path` what a row names: "fifo", "folder", "link to fifo", "sparse
// <bytes>" (a file of that size holding nothing), "bytes <n>" (n bytes of comment
// lines), or "text" (`text` itself).
bool MakeAt(const QString &path, const QString &what, const QByteArray &text)
{
    if (what == QLatin1String("fifo"))
        return FifoTrap::Make(path);
    // Making the child "inside" leaves the folder non-empty, and a non-empty folder can't be
    // replaced by a rename.
    if (what == QLatin1String("folder"))
        return QDir().mkpath(path + QStringLiteral("/inside"));
    // The FIFO gets the name `path`.fifo and `path` becomes a symbolic link to it, so a check that
    // follows links meets a FIFO while the entry itself is a link.
    if (what == QLatin1String("link to fifo"))
        return FifoTrap::Make(path + QStringLiteral(".fifo")) && QFile::link(path + QStringLiteral(".fifo"), path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // resize() sets the length without writing data, so a huge file costs next to no disk on file
    // systems that support holes. The size starts after the 7 characters of "sparse ".
    if (what.startsWith(QLatin1String("sparse ")))
        return file.resize(what.mid(7).toLongLong());
    // The buffer is filled with semicolons and gets a line break at index 63, 127 and so on: 63
    // semicolons and a break for each full line. With "bytes 130" the breaks fall at 63 and 127
    // and two semicolons end the file. It parses as comments, so size is the one thing special
    // about it.
    if (what.startsWith(QLatin1String("bytes "))) {
        QByteArray bytes(what.mid(6).toInt(), ';');
        for (int i = 63; i < bytes.size(); i += 64)
            bytes[i] = '\n';
        return file.write(bytes) == bytes.size();
    }
    // Any other word in `what` ends up here too, and `text` may be empty. The byte count is
    // compared so that a short write makes the set-up fail.
    return file.write(text) == text.size();
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of its
// "_data" partner. The first two pairs take QSettings as the authority and compare the guard's
// parse with it. The third checks the text with entries taken out, and the rest run QvzMendIniFile
// on real files. Its result is 1 when the store was mended or moved aside, 0 when there was
// nothing to do, and -1 when the file had to stay as it was.
class TestCommonIniGuard : public QObject
{
    Q_OBJECT

private slots:
    void valuesReadAsQSettingsReadsThem_data();
    void valuesReadAsQSettingsReadsThem();
    void linesReadAsQSettingsReadsThem_data();
    void linesReadAsQSettingsReadsThem();
    void streamedValuesAreLeftOut_data();
    void streamedValuesAreLeftOut();
    void storeIsKeptAndMended();
    void mendOnAFullDiskKeepsTheStoreWhole_data();
    void mendOnAFullDiskKeepsTheStoreWhole();
    void storeWithoutSuchValuesIsLeftAlone();
    void storeThatIsNoStoreIsSetAside_data();
    void storeThatIsNoStoreIsSetAside();
    void storeThatCannotBeSetAsideIsLeftAsItWas_data();
    void storeThatCannotBeSetAsideIsLeftAsItWas();

private:
    // Shared by the tests that write one plain file. The tests that fill a disk or set files aside
    // make a folder of their own, since they depend on which names exist beside the store.
    QTemporaryDir m_dir;
    // Numbers the probe files. QSettings objects on the same path can share what was parsed
    // before, so each row gets a fresh name.
    int m_serial = 0;
};

// Each value written after "k=", read by QSettings and by the guard: the same
// elements, and a marker that QSettings decodes exactly where the guard sees one.
void TestCommonIniGuard::valuesReadAsQSettingsReadsThem_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("plain") << QByteArray("text");
    QTest::newRow("blanks around") << QByteArray("  text with  blanks \t ");
    QTest::newRow("marker") << QByteArray("@ByteArray(abc)");
    QTest::newRow("marker, blanks around") << QByteArray("   @ByteArray(abc)   ");
    QTest::newRow("marker in \\x") << QByteArray("\\x40ByteArray(abc)");
    QTest::newRow("marker in \\x of many digits") << QByteArray("\\x10040ByteArray(abc)");
    QTest::newRow("marker in upper-case \\X") << QByteArray("\\X40ByteArray(abc)");
    // Octal 100 is 64, the code of the at sign, and the "B" after it is no octal digit. The marker
    // appears only after unescaping, so a search of the raw text would miss it.
    QTest::newRow("marker in octal") << QByteArray("\\100ByteArray(abc)");
    // The reader takes as many octal digits as follow, not three at most: 0100 is again 64.
    QTest::newRow("marker in long octal") << QByteArray("\\0100ByteArray(abc)");
    QTest::newRow("closing parenthesis in \\x") << QByteArray("@ByteArray(abc\\x29");
    QTest::newRow("marker quoted") << QByteArray("\"@ByteArray(abc)\"");
    QTest::newRow("marker half quoted") << QByteArray("\"@Byte\"Array(abc)");
    // A blank inside the quotes belongs to the value, so the element begins with a blank and not
    // with the at sign: it stays text.
    QTest::newRow("marker quoted, blank inside") << QByteArray("\" @ByteArray(abc)\"");
    QTest::newRow("marker quoted, blanks after the closing quote") << QByteArray("\"@ByteArray(abc)\" \t  ");
    QTest::newRow("marker quoted, blanks after it, then a list")
        << QByteArray("\"@ByteArray(abc)\"  ,  \"@ByteArray(d)\"\t");
    QTest::newRow("marker first of a list") << QByteArray("@ByteArray(abc),103");
    QTest::newRow("marker in octal, first of a list") << QByteArray("\\100ByteArray(abc),103");
    QTest::newRow("marker in octal, second of a list") << QByteArray("103,\\100ByteArray(abc)");
    QTest::newRow("marker second of a list") << QByteArray("101,@ByteArray(abc),3");
    QTest::newRow("marker last of a list, blanks") << QByteArray("101 , @ByteArray(abc)  ");
    QTest::newRow("marker with a comma escaped") << QByteArray("@ByteArray(a\\,b)");
    QTest::newRow("marker with a comma quoted") << QByteArray("\"@ByteArray(a,b)\"");
    QTest::newRow("marker quoted across lines") << QByteArray("\"@ByteArray(a\nb)\"");
    QTest::newRow("marker after a quoted line break") << QByteArray("\"\n\"@ByteArray(ab)");
    QTest::newRow("marker with CR LF continued") << QByteArray("@Byte\\\r\nArray(abc)");
    QTest::newRow("equals sign inside") << QByteArray("@ByteArray(a=b)");
    QTest::newRow("marker split by a continued line") << QByteArray("@Byte\\\nArray(abc)");
    // An unquoted semicolon ends the value, and the rest of the line is read as a comment. The
    // blank before it is trimmed, so the element still ends in its parenthesis.
    QTest::newRow("marker with a comment after") << QByteArray("@ByteArray(abc) ; note");
    QTest::newRow("marker after an unknown escape") << QByteArray("\\q@ByteArray(abc)");
    QTest::newRow("marker spelled with \\?") << QByteArray("@ByteArray(abc\\?)");
    QTest::newRow("escaped blank kept at the end") << QByteArray("@ByteArray(abc)\\x20");
    QTest::newRow("doubled at") << QByteArray("@@ByteArray(abc)");
    QTest::newRow("at a name") << QByteArray("@home");
    QTest::newRow("simple escapes") << QByteArray("a\\tb\\nc\\\\d\\\"e\\'f\\?g\\ah\\bi\\fj\\vk\\rl");
    QTest::newRow("\\x then not hex") << QByteArray("\\xGB2310");
    QTest::newRow("quoted with ; and =") << QByteArray("\"a;b=c\"");
    QTest::newRow("a list of three") << QByteArray("1, two ,\"three, and more\"");
    QTest::newRow("empty elements") << QByteArray(",,");
}

void TestCommonIniGuard::valuesReadAsQSettingsReadsThem()
{
    QFETCH(QByteArray, value);
    // The counter grows before use, so the first row gets probe1.ini.
    const QString path = m_dir.filePath(QStringLiteral("probe%1.ini").arg(++m_serial));
    WriteFile(path, "[g]\nk=" + value + "\nafter=1\n");
    QSettings ini(path, QSettings::IniFormat);
    const QVariant read = ini.value(QStringLiteral("g/k"));
    // Shows that the value ended where the row meant it to. A quote left open, for one, would
    // swallow the "after" line and the row would test something else.
    QCOMPARE(ini.value(QStringLiteral("g/after")).toString(), QStringLiteral("1"));

    // If the guard reports no entry for "k", this text stays and the comparison fails, instead of
    // two empty lists agreeing.
    QStringList elements{QStringLiteral("<no such key>")};
    // The guard's keys carry no section name: this is "k" where QSettings says "g/k".
    for (const StQvzIniEntry &entry : QvzIniEntries("[g]\nk=" + value + "\nafter=1\n")) {
        if (entry.key == QLatin1String("k"))
            elements = entry.elements;
    }
    QVariantList expected;
    for (const QString &element : elements)
        expected.append(AsRead(element));
    QVariantList actual;
    // QSettings returns a plain string list when no element needs decoding and a variant list when
    // one does. A lone value is neither and is wrapped below, so that one loop can compare the
    // three forms.
    if (read.type() == QVariant::StringList || read.type() == QVariant::List)
        actual = read.toList();
    else
        actual.append(read);
    // The sizes must agree first, as the loop uses one index for both lists.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        // The type is compared on its own because QVariant's equality may convert between types:
        // the string "abc" and the bytes "abc" could otherwise pass as equal.
        QCOMPARE(actual.at(i).type(), expected.at(i).type());
        QCOMPARE(actual.at(i), expected.at(i));
    }
}

// Whole files of odd lines, each value a marker naming itself: the markers QSettings
// decodes are the ones the guard sees.
void TestCommonIniGuard::linesReadAsQSettingsReadsThem_data()
{
    QTest::addColumn<QByteArray>("file");
    // Markers the guard sees on lines the reader passes over (left out all the same).
    QTest::addColumn<QStringList>("seenOnly");
    QTest::newRow("after a section on its line")
        << QByteArray("[a] k=@ByteArray(1)\nj=@ByteArray(2)\n") << QStringList{};
    // The quote opened after "k=" runs over the section line and the "j" line, which become part
    // of the value of "k". That value starts with "x", so only marker 2 is decoded.
    QTest::newRow("quotes across a section")
        << QByteArray("k=\"x\n[b]\nj=@ByteArray(1)\"\ni=@ByteArray(2)\n") << QStringList{};
    QTest::newRow("comment lines")
        << QByteArray(";c k=@ByteArray(1)\n  ; j=@ByteArray(2)\ni=@ByteArray(3)\n") << QStringList{};
    // The semicolon comes before the equals sign and turns the rest into a comment, so marker 1
    // belongs to no key and only 2 is found.
    QTest::newRow("semicolon before the equals sign")
        << QByteArray("k ; =@ByteArray(1)\nj=@ByteArray(2)\n") << QStringList{};
    QTest::newRow("continued key") << QByteArray("k\\\n=@ByteArray(1)\nj\\\r\n=@ByteArray(2)\n") << QStringList{};
    QTest::newRow("quoted equals sign in the key") << QByteArray("\"k=x\"=@ByteArray(1)\n") << QStringList{};
    QTest::newRow("blanks and breaks")
        << QByteArray("  \t k=@ByteArray(1)\r\n\r\nj=@ByteArray(2)\r\r\n") << QStringList{};
    QTest::newRow("quote left open") << QByteArray("j=@ByteArray(2)\nk=\"@ByteArray(1)\n") << QStringList{};
    QTest::newRow("section left open") << QByteArray("[c\nk=@ByteArray(1)]\nj=@ByteArray(2)\n") << QStringList{};
    QTest::newRow("control characters first")
        << QByteArray("\vk=@ByteArray(1)\n\f[s]j=@ByteArray(2)\n\x01i=@ByteArray(3)\n") << QStringList{};
    // QSettings gives no value for a line with an empty key, while the guard still reports it:
    // QSettings decodes 3, the guard sees 1, 2 and 3.
    QTest::newRow("empty key") << QByteArray("=@ByteArray(1)\n = @ByteArray(2)\nk=@ByteArray(3)\n")
                               << QStringList{"1", "2"};
    QTest::newRow("byte order mark, twice")
        << QByteArray("\xEF\xBB\xBFk=@ByteArray(1)\n\xEF\xBB\xBFj=@ByteArray(2)\n") << QStringList{};
    // The escaped quote is a literal character before marker 1, and the doubled backslash is a
    // literal one after marker 2. Neither element has the form of a marker any more, and "j"
    // doesn't run on into the next line, so only 3 counts.
    QTest::newRow("escaped quote and backslash at the end")
        << QByteArray("k=\\\"@ByteArray(1)\nj=@ByteArray(2)\\\\\ni=@ByteArray(3)\n") << QStringList{};
    // The continued line break vanishes, so marker 1 stands at the start of its element. The break
    // inside the quotes is kept and comes before marker 2, which therefore stays text.
    QTest::newRow("list across lines") << QByteArray("k=1,\\\n@ByteArray(1),\"\n@ByteArray(2)\"\n") << QStringList{};
    // A backslash as the file's last byte escapes nothing: the reading stops there and
    // the blanks before it stay, so the marker has no closing parenthesis at its end.
    QTest::newRow("backslash last, no line end")
        << QByteArray("k=@ByteArray(1)\nj=@ByteArray(2) \\") << QStringList{};
    QTest::newRow("backslash last after a tab, no line end")
        << QByteArray("k=@ByteArray(1)\nj=@ByteArray(2)\t\\") << QStringList{};
    // The blank before the comma is trimmed and the one before the last backslash is not, so 1 and
    // 2 are decoded and 3 stays text.
    QTest::newRow("backslash last of a list, no line end")
        << QByteArray("k=@ByteArray(1)\nj=@ByteArray(2) , @ByteArray(3) \\") << QStringList{};
}

void TestCommonIniGuard::linesReadAsQSettingsReadsThem()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, seenOnly);
    const QString path = m_dir.filePath(QStringLiteral("lines%1.ini").arg(++m_serial));
    WriteFile(path, file);
    QSettings ini(path, QSettings::IniFormat);
    QStringList decoded;
    for (const QString &key : ini.allKeys()) {
        const QVariant value = ini.value(key);
        // Only a variant list can hold decoded bytes. A string list is wrapped as one value, whose
        // type is not ByteArray, and so adds nothing.
        const QVariantList values = value.type() == QVariant::List ? value.toList() : QVariantList{value};
        for (const QVariant &v : values) {
            if (v.type() == QVariant::ByteArray)
                decoded << QString::fromLatin1(v.toByteArray());
        }
    }
    QStringList seen;
    for (const StQvzIniEntry &entry : QvzIniEntries(file)) {
        for (const QString &element : entry.elements) {
            // The guard hands over the unescaped elements without decoding them, so AsRead decides
            // which of them count as markers.
            const QVariant v = AsRead(element);
            if (v.type() == QVariant::ByteArray)
                seen << QString::fromLatin1(v.toByteArray());
        }
    }
    // The order differs by nature: QSettings lists its keys its own way, the guard goes through
    // the file. Sorting leaves just the set of markers to compare.
    decoded.sort();
    seen.sort();
    // A key written twice is read once; the guard sees every line.
    seen.removeDuplicates();
    // The extra markers are added to the expected side rather than taken from `seen`, so a guard
    // that skipped those lines would fail too. The list is sorted again because they were appended
    // at the end.
    decoded += seenOnly;
    decoded.sort();
    QCOMPARE(seen, decoded);
}

void TestCommonIniGuard::streamedValuesAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QStringList>("dropped");
    const QByteArray head = "[VLAN_LIST]\nVLAN2=101,office,2\n";
    const QByteArray tail = "VLAN4=104,after,4\n";
    // Puts the line under test between two good ones. What is left out is the entry but not its
    // line break, so an empty line remains and the neighbours keep their bytes.
    const auto row = [&](const char *name, const QByteArray &line) {
        QTest::newRow(name) << head + line + "\n" + tail << head + "\n" + tail << QStringList{"VLAN3"};
    };
    row("reproducer", "VLAN3=" + kGarbled);
    row("date time", "VLAN3=@DateTime(\\0\\0)");
    // A hex escape takes all hex digits that follow. "V" is none, so the escape ends at 40, the at
    // sign, and the element reads as a marker.
    row("in \\x", "VLAN3=\\x40Variant(\\0\\0\\0\\xGB2310\\0\\x1)");
    row("in octal", "VLAN3=\\100Variant(\\0\\0\\0\\xGB2310\\0\\x1)");
    row("quoted", "VLAN3=\"" + kGarbled + "\"");
    // One such element condemns the whole entry: the harmless 103 goes with it, as the list can't
    // be kept in part.
    row("second of a list", "VLAN3=103," + kGarbled);
    row("first of a list", "VLAN3=" + kGarbled + ",103");
    row("middle of a list", "VLAN3=103," + kGarbled + ",3");
    row("in octal, first of a list", "VLAN3=\\100Variant(\\0\\0\\0\\xGB2310\\0\\x1),103");
    row("in long octal", "VLAN3=\\0100Variant(\\0\\0\\0\\xGB2310\\0\\x1)");
    row("quoted, blanks after the closing quote", "VLAN3=\"" + kGarbled + "\" \t ");
    row("quoted, blanks after the closing quote, first of a list", "VLAN3=\"" + kGarbled + "\"  ,103");
    // Blanks before the key stay, those after the value go.
    QTest::newRow("blanks around the key")
        << head + "  VLAN3 = " + kGarbled + "  \n" + tail << head + "  \n" + tail << QStringList{"VLAN3"};
    // The entry covers two lines of the file. The break inside it goes with the entry and only the
    // one that ends it stays.
    row("across a continued line", "VLAN3=@Vari\\\nant(\\0)");
    row("quoted across lines", "VLAN3=\"@Variant(\n)\"");
    QTest::newRow("a comment after stays")
        << head + "VLAN3=" + kGarbled + " ;note\n" + tail << head + ";note\n" + tail << QStringList{"VLAN3"};
    // The whole CR LF pair stays, so a file with such line ends keeps them throughout.
    QTest::newRow("CR LF lines") << QByteArray("[a]\r\nx=1\r\ny=" + kGarbled + "\r\nz=2\r\n")
                                 << QByteArray("[a]\r\nx=1\r\n\r\nz=2\r\n") << QStringList{"y"};
    // The entry has no line break of its own, so the text ends right after the break of the line
    // before.
    QTest::newRow("last line, no line break")
        << QByteArray("[a]\nx=1\ny=" + kGarbled) << QByteArray("[a]\nx=1\n") << QStringList{"y"};
    // Qt's reader keeps the blank before a backslash that ends the file: a plain text.
    const QByteArray backslashLast = "[a]\nx=1\nb=@Variant(x) \\";
    QTest::newRow("last line ends in a backslash") << backslashLast << backslashLast << QStringList{};
    // With no blank in front, dropping the final backslash leaves "@Variant(x)", a full marker.
    // The entry goes, backslash included.
    QTest::newRow("last line ends in a backslash, no blank")
        << QByteArray("[a]\nx=1\nb=@Variant(x)\\") << QByteArray("[a]\nx=1\n") << QStringList{"b"};
    // The byte order mark stays at the head of the file and is not taken as part of the key, which
    // is reported as "y".
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFy=" + kGarbled + "\nz=2\n")
                                     << QByteArray("\xEF\xBB\xBF\nz=2\n") << QStringList{"y"};
    // Each of these lacks something a streamed value has: "@home" is no marker, "@@" is an escaped
    // at sign, @ByteArray is plain bytes, the next two stand in a comment and in a section name,
    // one value has no closing parenthesis, and the last goes on after the quote with "more".
    const QByteArray kept = head + "VLAN3=102,@home,3\nVLAN5=105,@@Variant(x),5\n"
                                   "geometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3)\n; x=@Variant(\\0)\n"
                                   "[@Variant(x)]\nnote=@Variant(x\nwhere=\"@Variant(x)\" more\n";
    QTest::newRow("values that stay") << kept << kept << QStringList{};
}

void TestCommonIniGuard::streamedValuesAreLeftOut()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, kept);
    QFETCH(QStringList, dropped);
    QStringList keys;
    // The text is compared byte for byte, and `keys` starts empty, so a row that drops nothing
    // must also leave the list empty.
    QCOMPARE(QvzIniWithoutStreamedValues(file, &keys), kept);
    QCOMPARE(keys, dropped);
}

// The program's own store: the file as it was kept as ".bad", the store saved again
// without the line, every other setting (the window geometry's bytes too) in place.
void TestCommonIniGuard::storeIsKeptAndMended()
{
    const QString path = m_dir.filePath(QStringLiteral("Meshlook.conf"));
    const QByteArray before = "[General]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\nsplitter1=300\n"
                              "[BasicConfigInfo]\nMoniTimeIntSlave=7\n"
                              "MoniTimeIntTermInfo=\\x40Variant(\\0\\0\\0\\xGB)\n"
                              "MoniTimeStopPoe=12\n";
    WriteFile(path, before);
    // The marker is written with \x40 for its at sign, so the mend has to unescape values to find
    // it.
    QCOMPARE(QvzMendIniFile(path, kMaxWindowSettingsFileBytes), 1);
    QCOMPARE(ReadFile(path + QStringLiteral(".bad")), before);
    QCOMPARE(ReadFile(path), QByteArray("[General]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\nsplitter1=300\n"
                                        "[BasicConfigInfo]\nMoniTimeIntSlave=7\n\nMoniTimeStopPoe=12\n"));
    // A second run finds nothing to do: the empty line left by the first one is no reason to mend
    // again.
    QCOMPARE(QvzMendIniFile(path, kMaxWindowSettingsFileBytes), 0);
    // The store is opened only after the mend, since reading the earlier text through QSettings
    // would have streamed the value.
    QSettings store(path, QSettings::IniFormat);
    // Keys of the [General] section are read without a section name.
    QCOMPARE(store.value(QStringLiteral("geometry")).toByteArray(), QByteArray("\x01\xd9\xd0\xcb"));
    QCOMPARE(store.value(QStringLiteral("splitter1")).toInt(), 300);
    QCOMPARE(store.value(QStringLiteral("BasicConfigInfo/MoniTimeStopPoe")).toInt(), 12);
    QVERIFY(!store.contains(QStringLiteral("BasicConfigInfo/MoniTimeIntTermInfo")));
}

void TestCommonIniGuard::mendOnAFullDiskKeepsTheStoreWhole_data()
{
    QTest::addColumn<qint64>("free"); // bytes the disk takes in all, the ".bad" copy first
    // The store is a little over 11,700 bytes, so of 20,480 some 8,700 are left after the copy,
    // too few for the mended text. The copy succeeds and the save runs out midway.
    QTest::newRow("20 KiB free") << qint64(20 * 1024);
    // -1 stands for the store's own size, which is known only once the test has built it: the copy
    // fits to the last byte and nothing is left for the save.
    QTest::newRow("room for the copy alone") << qint64(-1);
    QTest::newRow("nothing free") << qint64(0);
}

// A store of some 11 KiB with one garbled value, mended on a disk that fills up: the
// user's store stays whole, byte for byte (every setting at its value), and the mend
// does not report success: nothing may then write over it.
void TestCommonIniGuard::mendOnAFullDiskKeepsTheStoreWhole()
{
    QFETCH(qint64, free);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Meshlook.conf"));
    QByteArray before = "[General]\nsplitter1=300\n[BasicConfigInfo]\nMoniTimeIntSlave=7\n"
                        "MoniTimeIntTermInfo=" + kGarbled + "\n[ListDisplaySetting]\nFwRev=false\n[Notes]\n";
    // Each line adds 31 to 33 bytes, depending on the digits of n, so the loop stops at a size
    // between 11,705 and 11,737 bytes.
    for (int n = 0; before.size() < 11745 - 40; ++n)
        before += "note" + QByteArray::number(n) + "=" + QByteArray(24, 'n') + "\n";
    WriteFile(path, before);
    int mended = 0;
    {
        // The scope holds the limited disk for the mend alone, so that the checks below run
        // without it.
        CDiskFull disk(free < 0 ? before.size() : free);
        mended = QvzMendIniFile(path, kMaxWindowSettingsFileBytes);
    }
    QCOMPARE(mended, -1);
    QCOMPARE(ReadFile(path), before);
    // The ".bad" copy may be there or not, depending on how much room there was, but no
    // half-written temporary file may remain. Hidden and System bring in dot files and special
    // files, which the plain listing would leave out.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QVERIFY2(name == QLatin1String("Meshlook.conf") || name == QLatin1String("Meshlook.conf.bad"),
                 qPrintable(QStringLiteral("left behind: ") + name));
}

void TestCommonIniGuard::storeWithoutSuchValuesIsLeftAlone()
{
    // A store that doesn't exist yet is the normal first start: 0, and the mend must not create
    // the file.
    const QString path = m_dir.filePath(QStringLiteral("Clean.conf"));
    QCOMPARE(QvzMendIniFile(path, kMaxWindowSettingsFileBytes), 0);
    QVERIFY(!QFile::exists(path));
    const QByteArray bytes = "[General]\ngeometry=@ByteArray(\\x1\\xd9)\nname=@@Variant(x)\n";
    WriteFile(path, bytes);
    QCOMPARE(QvzMendIniFile(path, kMaxWindowSettingsFileBytes), 0);
    QCOMPARE(ReadFile(path), bytes);
    // No copy is made when nothing has to be left out, or each start would add another one.
    QVERIFY(!QFile::exists(path + QStringLiteral(".bad")));
}

// What the program never writes is moved aside as ".bad", never opened nor read
// whole: no file is left where the store was, and the reader starts from nothing.
void TestCommonIniGuard::storeThatIsNoStoreIsSetAside_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("keptAs");
    QTest::newRow("FIFO") << "fifo" << "fifo";
    // The link itself is moved, not what it points to, so the kept entry is again a link.
    QTest::newRow("link to a FIFO") << "link to fifo" << "link";
    // The smallest size that is too large. The content is nothing but comments, so the size alone
    // must cause the refusal.
    QTest::newRow("one byte over the bound")
        << QStringLiteral("bytes %1").arg(kMaxWindowSettingsFileBytes + 1) << "file";
    // Still below 2,147,483,647, the largest length a signed 32-bit size can hold, so an attempt
    // to read it whole would not be turned down for its length.
    QTest::newRow("sparse, 1.9 GB") << "sparse 1900000000" << "file";
    QTest::newRow("sparse, 300 MiB") << "sparse 314572800" << "file";
}

void TestCommonIniGuard::storeThatIsNoStoreIsSetAside()
{
    QFETCH(QString, what);
    QFETCH(QString, keptAs);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Meshlook.conf"));
    QVERIFY(MakeAt(path, what, QByteArray()));
    // An older copy stays; this one takes the next free name.
    QVERIFY(MakeAt(path + QStringLiteral(".bad"), QStringLiteral("text"), "older"));
    int mended = 0;
    // Opening a FIFO for reading waits until a writer comes, which would hang the whole test run.
    // The call is therefore made under a time limit, and its result comes back through the
    // captured `mended`.
    QVERIFY2(FifoTrap::RunsWithin([&] { mended = QvzMendIniFile(path, kMaxWindowSettingsFileBytes); }, 20000,
                                  {path, path + QStringLiteral(".fifo")}),
             "the check blocked or read the whole file");
    // Moving the store aside counts as success, like a mend: the program may go on and write a new
    // store.
    QCOMPARE(mended, 1);
    QCOMPARE(FileKindAt(path), QStringLiteral("none"));
    QCOMPARE(ReadFile(path + QStringLiteral(".bad")), QByteArray("older"));
    QCOMPARE(FileKindAt(path + QStringLiteral(".bad.2")), keptAs);
    // The store is now missing, which a later start treats as nothing to do, so no further copy is
    // made.
    QCOMPARE(QvzMendIniFile(path, kMaxWindowSettingsFileBytes), 0);
}

// When the ".bad" copy cannot be made (here every name it may take is an older folder,
// ".bad" one holding a file, which no rename, link or save replaces, whoever runs the
// test), nothing is written over the file: -1, and the file stays as it was for no one
// to open it.
void TestCommonIniGuard::storeThatCannotBeSetAsideIsLeftAsItWas_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("badIsFolder");
    QTest::newRow("garbled value") << "text" << QByteArray("[General]\nsplitter1=" + kGarbled + "\n") << true;
    // The value ends the file without a line break, so the mend has to find the marker at the very
    // end of the data.
    QTest::newRow("garbled value, last of a list")
        << "text" << QByteArray("[General]\nsplitter1=1," + kGarbled) << true;
    QTest::newRow("FIFO") << "fifo" << QByteArray() << true;
    QTest::newRow("one byte over the bound")
        << QStringLiteral("bytes %1").arg(kMaxWindowSettingsFileBytes + 1) << QByteArray() << true;
    // Here the ".bad" names are free and the result is still -1: a folder where the store should
    // be is left in place and not moved aside.
    QTest::newRow("a folder in its place") << "folder" << QByteArray() << false;
}

void TestCommonIniGuard::storeThatCannotBeSetAsideIsLeftAsItWas()
{
    QFETCH(QString, what);
    QFETCH(QByteArray, text);
    QFETCH(bool, badIsFolder);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Meshlook.conf"));
    QVERIFY(MakeAt(path, what, text));
    const QString kind = FileKindAt(path);
    // The content is read only from a regular file, as opening the FIFO here would block the test
    // itself.
    const QByteArray before = kind == QLatin1String("file") ? ReadFile(path) : QByteArray();
    if (badIsFolder) {
        QVERIFY(MakeAt(path + QStringLiteral(".bad"), QStringLiteral("folder"), QByteArray()));
        // ".bad" counts as the first copy, so the numbered names run from 2 up to and including
        // the limit. One name left free would let the mend succeed.
        for (int n = 2; n <= kQvzMaxBadCopies; ++n)
            QVERIFY(QDir().mkdir(path + QStringLiteral(".bad.%1").arg(n)));
    }
    int mended = 0;
    QVERIFY(FifoTrap::RunsWithin([&] { mended = QvzMendIniFile(path, kMaxWindowSettingsFileBytes); }, 20000, {path}));
    QCOMPARE(mended, -1);
    // The kind is checked for each row, the bytes only where there are some to compare.
    QCOMPARE(FileKindAt(path), kind);
    if (kind == QLatin1String("file"))
        QCOMPARE(ReadFile(path), before);
    // The older folder must keep its content as well: making room by removing it would lose what
    // the user had there.
    if (badIsFolder)
        QVERIFY(QFileInfo::exists(path + QStringLiteral(".bad/inside")));
}

// The class with Q_OBJECT is defined in this source and not in a header, so the moc output has to
// be included here, after the class.
QTEST_MAIN(TestCommonIniGuard)
#include "tst_common_iniguard.moc"
