// The header check of firmware files as a table over synthetic files laid out as the
// catalogue says (signature place, revision field, scrambled start, image directory),
// scrambled with our own table; and the revision comparison of a batch run.

#include "BatchFwHarness.h"

#include "agents/FwHeaderCheck.h"
#include "common/CStringResorceCommon.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Builds synthetic firmware files in memory and checks which revision text, or which refusal, the
// header check gives for them. The two image builders and the harness's file helpers produce the
// bytes. Each table function pairs such bytes with an expected result, and the test of the same
// name reads a row and calls the checker. The main table goes through the catalogue entry of a
// model number, while the signature and JXQ4700 tests pass an entry they set up themselves. The
// last table compares revision texts only, with no file involved.
QByteArray Ascii(const char *digits)
{
    return QByteArray(digits);
}

// The image of a JXQ4600-24G, -10PoE or ZQJ4600P-10G file: signature at 0-11, revision at 16.
QByteArray Jxq4600Image(const QByteArray &signature, const QByteArray &revision)
{
    // The signatures passed in are exactly 12 characters, so they fill bytes 0 to 11 with no zero
    // byte after them. A shorter one would be padded with zeros and a longer one cut, so it can't
    // run on towards the revision at 16.
    QByteArray image = FwTestFile(256);
    FwTestPut(&image, 0, signature.leftJustified(12, '\0', true));
    FwTestPut(&image, 16, revision);
    return image;
}

// A file that begins with an image directory of `mask` and the given entries, with
// `image` placed at `imageAt`.
QByteArray WithDirectory(quint32 mask, const QList<QPair<quint32, quint32>> &entries, const QByteArray &image,
                         int imageAt)
{
    // The filler covers only the bytes before the image, so the image is the last thing in the
    // file. The rows that cut the image short depend on that.
    QByteArray file = FwTestFile(imageAt);
    FwTestPut(&file, 0, FwTestBe32(mask));
    // Entries are 32 bytes apart after the 4-byte mask: the first at 4, the second at 36, the
    // third at 68. Three of them end at 100, well below the smallest image position used here,
    // 512.
    for (int i = 0; i < entries.size(); ++i)
        FwTestPut(&file, 4 + 32 * i, FwTestDirectoryEntry(entries.at(i).first, entries.at(i).second));
    FwTestPut(&file, imageAt, image);
    return file;
}

} // namespace

// Qt Test runs a slot once for each row of the slot that has the same name plus _data, so the two
// names must be kept in step.
class TestAgentsFwHeader : public QObject
{
    Q_OBJECT

private slots:
    void revisionOfFile_data();
    void revisionOfFile();
    void signatureUpToItsZeroByte_data();
    void signatureUpToItsZeroByte();
    void jxq4700IsNeverUnscrambled();
    void windowStaysInsideTheData();
    void sameRevision_data();
    void sameRevision();
};

void TestAgentsFwHeader::revisionOfFile_data()
{
    // The model is a plain number in the table and is cast to the enum in the test. Values in a
    // row must follow the order and the types of these columns.
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("revision"); // empty: the bad-file text

    const QByteArray b3700 = FwTestBinaryRevision(3, 7, 0, 0);
    // The JXQ4610 family's patch rule.
    QTest::newRow("4610-5G 3.7.0 reads patch 1") << 10 << FwTestImage(MODELNAME_JXQ4610_5G, b3700) << "Rev.3.07.01";
    QTest::newRow("4610-8G 3.7.0 reads patch 1") << 11 << FwTestImage(MODELNAME_JXQ4610_8G, b3700) << "Rev.3.07.01";
    QTest::newRow("4610-16G (scrambled at its signature) 3.7.0 stays")
        << 12 << FwTestImage(MODELNAME_JXQ4610_16G, b3700) << "Rev.3.07.00";
    // The rule concerns patch 0 of one release only: another patch of 3.7, or patch 0 of 3.8, is
    // shown as it stands.
    QTest::newRow("4610-5G 3.7.2 stays") << 10 << FwTestImage(MODELNAME_JXQ4610_5G, FwTestBinaryRevision(3, 7, 2, 0))
                                         << "Rev.3.07.02";
    QTest::newRow("4610-5G 3.8.0 stays") << 10 << FwTestImage(MODELNAME_JXQ4610_5G, FwTestBinaryRevision(3, 8, 0, 0))
                                         << "Rev.3.08.00";
    // This model has its own trigger, 3.8.0 instead of 3.7.0, so the rule can't be keyed on the
    // revision alone.
    QTest::newRow("4610P-8G 3.8.0 reads patch 1")
        << 13 << FwTestImage(MODELNAME_JXQ4610P_8G, FwTestBinaryRevision(3, 8, 0, 0)) << "Rev.3.08.01";
    QTest::newRow("4610P-8G 3.7.0 stays") << 13 << FwTestImage(MODELNAME_JXQ4610P_8G, b3700) << "Rev.3.07.00";
    // Binary revisions with and without a build number (JXQ4710, scrambled start).
    QTest::newRow("binary with build") << 17 << FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(1, 2, 3, 5))
                                       << "Rev.1.02.03 (build 5)";
    // A build number of 0 means the text has no build part at all, not "(build 0)".
    QTest::newRow("binary, build 0") << 17 << FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(1, 2, 3, 0))
                                     << "Rev.1.02.03";
    // The parts are plain binary numbers: a stored 12 is shown as 12 and not taken as a packed
    // pair of decimal digits.
    QTest::newRow("binary 12 is twelve") << 17 << FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(2, 12, 10, 0))
                                         << "Rev.2.12.10";
    QTest::newRow("all-zero revision is unknown")
        << 17 << FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(0, 0, 0, 0)) << QString();
    // Only what the run reads back as the same numbers (two decimal digits a part) is a revision.
    QTest::newRow("binary 99s") << 17 << FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(99, 99, 99, 99))
                                << "Rev.99.99.99 (build 99)";
    QTest::newRow("binary build 12800 is unknown")
        << 17 << FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(0, 0, 0, 12800)) << QString();
    QTest::newRow("binary major 12800 is unknown")
        << 17 << FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(12800, 0, 0, 0)) << QString();
    // 100 is the first value that no longer fits two digits; the row of 99s above holds the
    // largest that does.
    QTest::newRow("binary minor 100 is unknown")
        << 17 << FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(1, 100, 0, 0)) << QString();
    // The scrambled start must be unscrambled to be read: the same bytes in the clear are not the model's.
    {
        QByteArray clear = FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(1, 2, 3, 0));
        // The image is already scrambled, and this second pass is relied on to undo the first.
        // Only the scrambling then separates this file from the accepted 1.2.3 one above.
        FwTestScramble(&clear, 0);
        QTest::newRow("JXQ4710 file not scrambled") << 17 << clear << QString();
    }
    // The file is sound for its own model, but the signature must belong to the model asked for,
    // so the run can't offer it for this one.
    QTest::newRow("another model's file") << 17 << FwTestImage(MODELNAME_JXQ4810_10G, FwTestBinaryRevision(1, 2, 3, 0))
                                          << QString();
    QTest::newRow("model without a signature") << 1 << FwTestFile(4096) << QString();
    // With no bytes at all, the answer must still be the bad-file text, the same as for a wrong
    // signature.
    QTest::newRow("empty file") << 17 << QByteArray() << QString();

    // JXQ4600-8G and -16G: five single ASCII digits from r+3.
    {
        QByteArray file = FwTestFile(256);
        FwTestPut(&file, 14, "JXQ4600-8G");
        // Here r is 30. The three letters are skipped and the digits start at 33: 2 is the major
        // part, 03 the minor and 05 the patch.
        FwTestPut(&file, 30, QByteArray("xyz20305"));
        QTest::newRow("4600-8G text") << 5 << file << "Rev.2.03.05";
        // Position 33 is r+3, so this replaces just the five digits. The letter lands in the minor
        // part, and one bad character rejects the whole revision.
        FwTestPut(&file, 33, QByteArray("2a305"));
        QTest::newRow("4600-8G text with a letter") << 5 << file << QString();
    }
    {
        QByteArray file = FwTestFile(256);
        FwTestPut(&file, 0, QByteArray("JXQ4600-16G"));
        // With r at 16 the digits start at 19: 1, 10 and 12 give Rev.1.10.12.
        FwTestPut(&file, 16, QByteArray("xyz11012"));
        QTest::newRow("4600-16G text") << 6 << file << "Rev.1.10.12";
    }

    // Image directories (JXQ4600-24G: ASCII revision, read as decimal).
    const QByteArray image = Jxq4600Image("JXQ4600-24GC", Ascii("03070500"));
    // The eight digits are read in pairs: 03, 07 and 05 give Rev.3.07.05, and the closing 00 adds
    // nothing to the text.
    QTest::newRow("mask 1, kind 1") << 7 << WithDirectory(1, {{1, 512}}, image, 512) << "Rev.3.07.05";
    QTest::newRow("mask 3, kinds 2 then 1: the second")
        << 7 << WithDirectory(3, {{2, 300}, {1, 600}}, image, 600) << "Rev.3.07.05";
    // 5 is 101 in binary. The number of entries follows the set bits, two here, and not the value
    // or the highest bit. The image of kind 1 is then found in the second entry, at 700.
    QTest::newRow("mask 5 counts two entries") << 7 << WithDirectory(5, {{2, 300}, {1, 700}}, image, 700)
                                              << "Rev.3.07.05";
    QTest::newRow("mask 7, kind 1 third") << 7 << WithDirectory(7, {{2, 300}, {3, 400}, {1, 800}}, image, 800)
                                         << "Rev.3.07.05";
    // The same entries are accepted with mask 3 above. With mask 1 only the first counts, so the
    // kind 1 entry at byte 36 must not be looked at.
    QTest::newRow("mask 1 counts one entry") << 7 << WithDirectory(1, {{2, 300}, {1, 600}}, image, 600) << QString();
    // One bit is set here as in mask 1, yet the directory is refused, so the number of set bits
    // alone doesn't make a mask valid.
    QTest::newRow("mask 2 is bad") << 7 << WithDirectory(2, {{1, 512}}, image, 512) << QString();
    QTest::newRow("mask 0 is bad") << 7 << WithDirectory(0, {{1, 512}}, image, 512) << QString();
    QTest::newRow("mask 1 of kind 2 is bad") << 7 << WithDirectory(1, {{2, 512}}, image, 512) << QString();
    // The offset is close to the largest signed 32-bit value: adding 16 to reach the revision
    // gives 0x80000000, which no longer fits. The bounds check has to hold for such sums too.
    QTest::newRow("image offset past the end") << 7 << WithDirectory(1, {{1, 0x7FFFFFF0}}, image, 512) << QString();
    // 18 bytes keep the whole signature but only the first two of the eight revision digits, so a
    // matching signature is not enough.
    QTest::newRow("image cut short before its revision")
        << 7 << WithDirectory(1, {{1, 512}}, image.left(18), 512) << QString();
    QTest::newRow("ASCII 12 is twelve") << 9
                                        << WithDirectory(1, {{1, 512}}, Jxq4600Image("JXQ4600-10PE", "01120300"), 512)
                                        << "Rev.1.12.03";
    // A lenient number parser would take the pair " 2" as 2 and report Rev.1.02.03. A blank has to
    // reject the field instead.
    QTest::newRow("ASCII field with a blank") << 9
                                              << WithDirectory(1, {{1, 512}}, Jxq4600Image("JXQ4600-10PE", "01 20300"), 512)
                                              << QString();
    QTest::newRow("ASCII all zeros is unknown")
        << 29 << WithDirectory(1, {{1, 512}}, Jxq4600Image("ZQJ4600P-10G", "00000000"), 512) << QString();
    // The image is the one accepted above, but its signature now stands where the mask is
    // expected.
    QTest::newRow("directory model's file without directory") << 7 << image << QString();
}

void TestAgentsFwHeader::revisionOfFile()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(QString, revision);
    // An empty column stands for the bad-file text, so the rows don't depend on its wording.
    const QString expected = revision.isEmpty() ? QvzFwBadFileText() : revision;
    QCOMPARE(QvzFwFileRevisionText(file, static_cast<EModelNameType>(type)), expected);
    QVERIFY(!QvzFwBadFileText().isEmpty());
    // Read from the file itself, window by window, the check says the same.
    QBuffer device(&file);
    // The buffer serves the same bytes through the device overload, which must agree with the
    // in-memory one, refusals included.
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(QvzFwFileRevisionText(device, static_cast<EModelNameType>(type)), expected);
    // A revision the selection shows is one the run knows.
    QCOMPARE(QvzUnknownFwRevision(expected), revision.isEmpty());
}

void TestAgentsFwHeader::signatureUpToItsZeroByte_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("valid");
    // The explicit length keeps the bytes after the embedded zero; without it the array would end
    // at that zero.
    QTest::newRow("zero inside the range ends it") << QByteArray("AB\0xyz", 6) << true;
    QTest::newRow("zero at once: empty text") << QByteArray("\0ABxyz", 6) << false;
    // The text must equal the signature, not merely begin with it.
    QTest::newRow("longer text") << QByteArray("ABC\0yz", 6) << false;
    QTest::newRow("case differs") << QByteArray("ab\0xyz", 6) << false;
    // With no zero byte, all six characters form the text, and "ABxyzw" is not "AB".
    QTest::newRow("range without zero") << QByteArray("ABxyzw", 6) << false;
}

void TestAgentsFwHeader::signatureUpToItsZeroByte()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, valid);
    StQvzFwFileParams params;
    params.signature = QStringLiteral("AB");
    params.signatureStart = 8;
    // The end is inclusive: 8 to 13 is six bytes, the length of each field in the table.
    params.signatureEnd = 13;
    params.revisionAt = 20;
    QByteArray file = FwTestFile(64);
    FwTestPut(&file, 8, field);
    FwTestPut(&file, 20, FwTestBinaryRevision(1, 0, 0, 0));
    const StQvzFwHeader header = QvzCheckFwHeader(file, MODELNAME_JXQ4810_10G, params);
    QCOMPARE(header.valid, valid);
    if (valid)
        QCOMPARE(header.revision, QStringLiteral("Rev.1.00.00"));
}

void TestAgentsFwHeader::jxq4700IsNeverUnscrambled()
{
    // The JXQ4700's signature lies deep in the file, beyond the scrambled start;
    // even a catalogue entry asking for the pass must leave its files as they are.
    StQvzFwFileParams params = QvzFwFileParams(MODELNAME_JXQ4700_8G);
    // Confirms the premise of this test: if the catalogue moves the signature, this fails first.
    QCOMPARE(params.signatureStart, 69660);
    // The default test image may not reach that far, so the size is given: 70000 bytes take in
    // both the signature at 69660 and the revision at 69652.
    QByteArray file = FwTestImage(MODELNAME_JXQ4700_8G, FwTestBinaryRevision(1, 2, 3, 0), 70000);
    // A clear signature is put at the very start, where the unscrambling pass would work. If the
    // pass ran, these four bytes would change and the match below would fail.
    FwTestPut(&file, 0, QByteArray("J470"));
    params.scramble = true;
    params.signatureStart = 0;
    params.signatureEnd = 3;
    params.revisionAt = 69652;
    const StQvzFwHeader header = QvzCheckFwHeader(file, MODELNAME_JXQ4700_8G, params);
    QVERIFY(header.valid);
    QCOMPARE(header.revision, QStringLiteral("Rev.1.02.03"));
    // The unchanged catalogue entry must still read the same file, whose deep signature was left
    // in place.
    QCOMPARE(QvzFwFileRevisionText(file, MODELNAME_JXQ4700_8G), QStringLiteral("Rev.1.02.03"));
}

void TestAgentsFwHeader::windowStaysInsideTheData()
{
    const QByteArray data("abcdef");
    const QByteArray window = QvzFwHeaderWindow(data, 2);
    // The window has its full size however little data is left, so callers can index it without
    // knowing the file's length. From offset 2 of six bytes, four are data and the rest zeros.
    QCOMPARE(window.size(), kQvzFwHeaderWindow);
    QCOMPARE(window.left(5), QByteArray("cdef\0", 5));
    QCOMPARE(window.count('\0'), kQvzFwHeaderWindow - 4);
    // Offset 6 is just past the last byte and -1 lies before the first. Both give a window of
    // zeros instead of a read outside the data.
    QCOMPARE(QvzFwHeaderWindow(data, 6).count('\0'), kQvzFwHeaderWindow);
    QCOMPARE(QvzFwHeaderWindow(data, -1).count('\0'), kQvzFwHeaderWindow);
    // A signature or revision placed past the window reads nothing.
    StQvzFwFileParams params;
    params.signature = QStringLiteral("AB");
    params.signatureStart = kQvzFwHeaderWindow - 1;
    params.signatureEnd = kQvzFwHeaderWindow;
    QVERIFY(!QvzCheckFwHeader(QByteArray(kQvzFwHeaderWindow + 10, 'A'), MODELNAME_JXQ4810_10G, params).valid);
    params.signatureStart = 0;
    params.signatureEnd = 1;
    params.revisionAt = kQvzFwHeaderWindow - 4;
    QVERIFY(!QvzCheckFwHeader(QByteArray(kQvzFwHeaderWindow + 10, 'A').replace(2, 1, "\0", 1), MODELNAME_JXQ4810_10G,
                              params)
                 .valid);
}

void TestAgentsFwHeader::sameRevision_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    const QString bad = CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_FILE_INVALID));
    QTest::newRow("equal") << "Rev.1.02.03" << "Rev.1.02.03" << true;
    QTest::newRow("equal with build") << "Rev.1.02.03 (build 5)" << "Rev.1.02.03 (build 5)" << true;
    // A missing build is not a wildcard: it differs from build 5.
    QTest::newRow("build differs") << "Rev.1.02.03 (build 5)" << "Rev.1.02.03" << false;
    QTest::newRow("patch differs") << "Rev.1.02.03" << "Rev.1.02.04" << false;
    // Two unknown revisions are never equal, even as identical texts. Otherwise the batch run
    // would take the agent as already up to date and skip its transfer.
    QTest::newRow("both unknown: dash") << "-" << "-" << false;
    QTest::newRow("both empty") << "" << "" << false;
    QTest::newRow("both the bad-file text") << bad << bad << false;
    // This text is well formed, but all zeros count as unknown, as they do in the file check.
    QTest::newRow("both all zeros") << "Rev.0.00.00" << "Rev.0.00.00" << false;
    QTest::newRow("one unknown") << "Rev.1.02.03" << "" << false;
}

void TestAgentsFwHeader::sameRevision()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    QCOMPARE(QvzSameFwRevision(first, second), same);
    // The answer must not depend on which side is the switch and which the file.
    QCOMPARE(QvzSameFwRevision(second, first), same);
}

// Runs the tests without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestAgentsFwHeader)
#include "tst_agents_fwheader.moc"
