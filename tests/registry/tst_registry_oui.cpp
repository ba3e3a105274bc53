// The OUI maker list: the reader of "oui.txt" and the maker look-up.

#include "RegistryFixture.h"
#include "common/QvzFileLimits.h"
#include "registry/OuiFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QtTest>

using namespace RegistryTest;

namespace {
// Returns the reader's own result code, 0 for a list read to its end. The bytes are taken by value
// because QTextStream needs a modifiable array that stays alive while it reads, so callers can
// pass a literal or a temporary.
quint32 Load(CModelInfo &r, QByteArray bytes)
{
    QTextStream in(&bytes);
    // Without a set codec, QTextStream in Qt 5 decodes by the machine's locale, and the outcome
    // could differ from one machine to the next.
    in.setCodec("UTF-8");
    return r.SetOuiFileData(in);
}
} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, init, cleanup and the slots
// ending in _data, which supply the rows for the slot of the same name. The tests feed in-memory
// lists to the registry through Load and then ask it for the maker of a MAC; only the last one
// goes to a file on disk.
class TestRegistryOui : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entryLines_data();
    void entryLines();
    void faultyLineStopsTheReading();
    void overlongLineIsSkippedAndTheReadingGoesOn_data();
    void overlongLineIsSkippedAndTheReadingGoesOn();
    void firstEntryOfAnOuiWins();
    void readingAgainReplacesTheList();
    void ownOuisAndShortMacs();
    void readerFindsTheFileNextToTheProgram();

private:
    std::unique_ptr<Fixture> m_f;
};

void TestRegistryOui::initTestCase()
{
    // Runs once, ahead of the first init, so both settings are in place before any Fixture is
    // built.
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
}

void TestRegistryOui::init()
{
    // Called before every test and again before every data row, so a list loaded by one row can't
    // answer a look-up in the next.
    m_f.reset(new Fixture);
}

void TestRegistryOui::cleanup()
{
    m_f.reset();
}

void TestRegistryOui::entryLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("note");

    // Only the line with "(base 16)" makes an entry. First entries win, so "Intel Corp" rather
    // than "Intel" shows that the "(hex)" line was passed over.
    QTest::newRow("IEEE layout") << QByteArray("OUI/MA-L\n00-1B-21   (hex)\t\tIntel\n001B21     (base 16)\t\tIntel Corp\n"
                                               "\t\t\t\tSanta Clara\n")
                                 << QByteArray::fromHex("001b21000001") << "Intel Corp" << "OUI/MA-L";
    // The first line is taken as the note even when it has the form of an entry, so its OUI stays
    // unknown.
    QTest::newRow("first line is only the note") << QByteArray("001B21     (base 16)\t\tNot an entry\n")
                                                 << QByteArray::fromHex("001b21000001") << ""
                                                 << "001B21     (base 16)\t\tNot an entry";
    // An entry without a maker gives the same empty string as an OUI that isn't listed.
    QTest::newRow("empty maker part") << QByteArray("note\n0A1B2C (base 16)\n") << QByteArray::fromHex("0a1b2c000001")
                                      << "" << "note";
    // The note must come out without the byte-order mark, and the maker without its trailing
    // blank. In the literal, the escape \xBF ends only because 'n' is no hex digit; a note
    // starting with a to f would be drawn into it.
    QTest::newRow("lower-case digits, CRLF and a byte-order mark")
        << QByteArray("\xEF\xBB\xBFnote\r\n0a1b2c (base 16) Maker \r\n") << QByteArray::fromHex("0a1b2c010203")
        << "Maker" << "note";
    QTest::newRow("text after a second marker is not the maker")
        << QByteArray("n\n112233 (base 16) First (base 16) Second\n") << QByteArray::fromHex("112233445566")
        << "First" << "n";
    QTest::newRow("characters after the sixth are ignored")
        << QByteArray("n\n112233ZZ (base 16) Extra\n") << QByteArray::fromHex("112233445566") << "Extra" << "n";
}

void TestRegistryOui::entryLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, mac);
    QFETCH(QString, maker);
    QFETCH(QString, note);
    CModelInfo &r = *m_f->registry;
    QCOMPARE(Load(r, file), 0u);
    QCOMPARE(r.GetOuiFileDataMaker(mac), maker);

    // The note is checked on a table filled by OuiFile::Parse directly, from a fresh stream over
    // the same bytes.
    COuiInfo table;
    QByteArray bytes = file;
    QTextStream in(&bytes);
    in.setCodec("UTF-8");
    QCOMPARE(OuiFile::Parse(in, &table), 0u);
    QCOMPARE(table.GetFileGanerate(), note);
}

void TestRegistryOui::faultyLineStopsTheReading()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray file("note\n"
                          "111111 (base 16) Before\n"
                          "G11111 (base 16) Faulty\n"
                          "222222 (base 16) After\n");
    QCOMPARE(Load(r, file), OuiFile::kErrPrefix);
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("111111000000")), QStringLiteral("Before"));
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("222222000000")), QString());
    // A line with the marker but fewer than six digits before it is an error, while a line without
    // the marker is passed over with 0. Neither keeps a later single line from being added.
    QCOMPARE(r.SetOuiFileDataMakerInfo(QStringLiteral("12 (base 16) short")), OuiFile::kErrPrefix);
    QCOMPARE(r.SetOuiFileDataMakerInfo(QStringLiteral("no marker here")), 0u);
    QCOMPARE(r.SetOuiFileDataMakerInfo(QStringLiteral("333333 (base 16) Later")), 0u);
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("333333000000")), QStringLiteral("Later"));
}

void TestRegistryOui::overlongLineIsSkippedAndTheReadingGoesOn_data()
{
    QTest::addColumn<QByteArray>("line"); // between "0A0B0C ... Before" and "0A0B0C ... Later"
    QTest::addColumn<QString>("maker");   // of 0A0B0C
    const QByteArray entry("0A0B0C     (base 16)\t\t");
    // The whole file within the list's own bound: only the line is over its bound.
    const int huge = int(kMaxOuiFileBytes) - 1024 - entry.size();
    QTest::newRow("an entry line of 64 MiB") << entry + QByteArray(huge, 'x') + "\n" << QStringLiteral("Later");
    QTest::newRow("one character over the line bound")
        << entry + QByteArray(kMaxOuiLineChars + 1 - entry.size(), 'x') + "\n" << QStringLiteral("Later");
    QTest::newRow("one character over it, with CR LF")
        << entry + QByteArray(kMaxOuiLineChars + 1 - entry.size(), 'x') + "\r\n" << QStringLiteral("Later");
    // The CR is not counted: kMaxOuiLineChars characters plus CR LF are still read, and the maker
    // is all that follows the entry's prefix.
    QTest::newRow("at the line bound, with CR LF: read")
        << entry + QByteArray(kMaxOuiLineChars - entry.size(), 'x') + "\r\n"
        << QString(kMaxOuiLineChars - entry.size(), QLatin1Char('x'));
}

// A line longer than any line of the list is skipped, never held whole: the entries
// before and after it are read, and the one it holds is not taken.
void TestRegistryOui::overlongLineIsSkippedAndTheReadingGoesOn()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, maker);
    CModelInfo &r = *m_f->registry;
    // The long line and "Later" name the same OUI. As the first entry wins, the maker found for
    // 0A0B0C tells whether the long line was taken or skipped.
    QByteArray file = "note\n111111 (base 16) Before\n" + line + "0A0B0C (base 16) Later\n222222 (base 16) After\n";
    line.clear();
    QCOMPARE(Load(r, std::move(file)), 0u);
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("111111000000")), QStringLiteral("Before"));
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("0a0b0c000000")), maker);
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("222222000000")), QStringLiteral("After"));
    // The first line, the list's note, is held to the bound too.
    QCOMPARE(Load(r, QByteArray(kMaxOuiLineChars + 1, 'n') + "\n333333 (base 16) Third\n"), 0u);
    // An overlong note still counts as the first line; otherwise the entry after it would be taken
    // for the note and "Third" would not be found.
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("333333000000")), QStringLiteral("Third"));
}

void TestRegistryOui::firstEntryOfAnOuiWins()
{
    CModelInfo &r = *m_f->registry;
    QCOMPARE(Load(r, "n\n444444 (base 16) First\n444444 (base 16) Second\n"), 0u);
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("444444000000")), QStringLiteral("First"));
}

// A list read again takes the place of the one read before: the makers are those of
// the second reading, and an OUI only the first named is no longer found.
void TestRegistryOui::readingAgainReplacesTheList()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray first("n\n555555 (base 16) Old Maker\n666666 (base 16) Gone Maker\n");
    QCOMPARE(Load(r, first), 0u);
    QCOMPARE(Load(r, first), 0u);
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("555555000000")), QStringLiteral("Old Maker"));
    // Had the two readings been merged, the first entry would have won and "Old Maker" would
    // remain.
    QCOMPARE(Load(r, "n\n555555 (base 16) New Maker\n"), 0u);
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("555555000000")), QStringLiteral("New Maker"));
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("666666000000")), QString());
    // A reading that stops at a faulty line leaves what it read before it, alone.
    QCOMPARE(Load(r, "n\n777777 (base 16) Third Maker\nG77777 (base 16) Faulty\n"), OuiFile::kErrPrefix);
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("777777000000")), QStringLiteral("Third Maker"));
    // Even a reading that ends in an error has dropped the earlier list.
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("555555000000")), QString());
}

void TestRegistryOui::ownOuisAndShortMacs()
{
    CModelInfo &r = *m_f->registry;
    // The list gives 024B7C to another maker, to show that the built-in answer goes before the
    // file. The other two OUIs are not in the list at all and are still recognised.
    QCOMPARE(Load(r, "n\n024B7C (base 16) Someone Else\n"), 0u);
    for (const char *own : {"024b7c000001", "064b7c000001", "0a4b7c000001"})
        QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex(own)), QStringLiteral("Korvane Corporation"));
    // Five bytes are too short for a MAC, so the maker is empty although the first three bytes are
    // an own OUI.
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray::fromHex("024b7c0000")), QString());
    QCOMPARE(r.GetOuiFileDataMaker(QByteArray()), QString());
}

void TestRegistryOui::readerFindsTheFileNextToTheProgram()
{
    // The expected result depends on whether oui.txt lies beside the test program, so the test
    // holds in both cases; a file that is there must be read without an error.
    const bool present = QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/oui.txt"));
    QCOMPARE(m_f->registry->ReadOuiFile(), present ? 0u : OuiFile::kErrOpen);
}

// The guiless main creates a QCoreApplication, which applicationDirPath needs. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRegistryOui)
#include "tst_registry_oui.moc"
