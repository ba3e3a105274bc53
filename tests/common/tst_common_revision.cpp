/*
 * Checks the helpers that order, parse, compare and write revision texts such as "Rev.1.02.10
 * (build 3)". The texts are tested in two forms: one helper orders two texts directly, while
 * others turn a text into bytes for major, minor, patch and build, which the minimum and equality
 * checks then take. The last test closes the loop by writing a text from numbers and parsing it
 * back. The tests share no state, so they can run in any order or singly.
 */
#include <QtTest>

#include "common/QvzRevision.h"

// QtTest runs each private slot as a test and pairs it by name with the slot of the same name
// ending in _data, running it once per row. Renaming one of a pair without the other cuts the test
// off from its table.
class TestCommonRevision : public QObject
{
    Q_OBJECT

private slots:
    void compareRevision_data();
    void compareRevision();
    void convertFwRev_data();
    void convertFwRev();
    void jdgFwRev_data();
    void jdgFwRev();
    void jdgFwRevBuild_data();
    void jdgFwRevBuild();
    void fwRevText_data();
    void fwRevText();
};

// The result is a code, not a sign: 2 when the first is older, 3 when it is newer, 0 when they are
// equal. 0 also stands for a text that cannot be read, so a caller cannot tell "equal" from "not
// comparable" by it.
void TestCommonRevision::compareRevision_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("result");

    QTest::newRow("older patch is 2") << "Rev.2.00.5" << "Rev.2.00.6" << 2;
    QTest::newRow("newer patch is 3") << "Rev.2.00.6" << "Rev.2.00.5" << 3;
    QTest::newRow("equal texts are 0") << "Rev.2.04.10" << "Rev.2.04.10" << 0;
    // Compared as text, "10" would sort before "9" and give 2.
    QTest::newRow("major compared as decimal") << "Rev.10.00.1" << "Rev.9.00.1" << 3;
    QTest::newRow("minor decides before patch") << "Rev.2.03.99" << "Rev.2.04.0" << 2;
    QTest::newRow("leading zeros do not matter") << "Rev.2.00.06" << "Rev.2.0.6" << 0;
    // Both majors are beyond 64 bits and differ only in their last digit, so a conversion that
    // overflowed or rounded would make them equal and give 0 instead of 3.
    QTest::newRow("numbers past 64 bits keep their order")
        << "Rev.99999999999999999999999.0.0" << "Rev.99999999999999999999998.0.0" << 3;
    QTest::newRow("first empty is 0") << "" << "Rev.2.00.6" << 0;
    QTest::newRow("second empty is 0") << "Rev.2.00.6" << "" << 0;
    QTest::newRow("not a revision is 0") << "-" << "Rev.2.00.6" << 0;
    QTest::newRow("second not a revision is 0") << "Rev.1.00.0" << "unknown" << 0;
    QTest::newRow("prefix is case-sensitive") << "rev.1.00.0" << "Rev.2.00.6" << 0;
    QTest::newRow("two numbers only is 0") << "Rev.1.00" << "Rev.2.00.6" << 0;
    QTest::newRow("text before the prefix is 0") << " Rev.1.00.0" << "Rev.2.00.6" << 0;
    QTest::newRow("build suffix does not hide the revision") << "Rev.12.00.15 (build 3)" << "Rev.12.00.16" << 2;
    QTest::newRow("build number is not compared") << "Rev.12.00.16 (build 9)" << "Rev.12.00.16" << 0;
}

void TestCommonRevision::compareRevision()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, result);
    QCOMPARE(QVZCMN_CompareRevision(first, second), result);
}

// One table drives both parsers: the plain one gives the first three bytes.
void TestCommonRevision::convertFwRev_data()
{
    // Each part's digits are read as hexadecimal, so "12" becomes byte 0x12, not 12. QCOMPARE
    // checks length too: unreadable text must still give a full run of zero bytes, not an empty
    // array.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // major, minor, patch, build

    QTest::newRow("catalogue minimum") << "Rev.1.02.10" << QByteArray::fromHex("01021000");
    QTest::newRow("one-digit patch") << "Rev.2.00.6" << QByteArray::fromHex("02000600");
    QTest::newRow("two-digit major") << "Rev.12.00.16" << QByteArray::fromHex("12001600");
    // Minor and patch differ here: a single-digit minor is dropped to 0 while the patch after it
    // is still read, and a single-digit patch, as in "Rev.2.00.6", keeps its value. The text
    // comparison above does accept a one-digit minor.
    QTest::newRow("one-digit minor reads as 0") << "Rev.2.9.10" << QByteArray::fromHex("02001000");
    QTest::newRow("build number") << "Rev.1.02.10 (build 3)" << QByteArray::fromHex("01021003");
    QTest::newRow("built text with padded parts") << "Rev.1.02.03 (build 5)" << QByteArray::fromHex("01020305");
    QTest::newRow("build after a one-digit patch") << "Rev.2.00.6 (build 4)" << QByteArray::fromHex("02000604");
    // 0x1ff is 511; its low 8 bits are 0xff, and the ninth bit must not spill into the patch byte.
    QTest::newRow("build read as hex, low 8 bits") << "Rev.1.02.10 (build 1ff)" << QByteArray::fromHex("010210ff");
    QTest::newRow("build without closing parenthesis") << "Rev.1.02.10 (build 7" << QByteArray::fromHex("01021007");
    QTest::newRow("build that is not a number") << "Rev.1.02.10 (build x)" << QByteArray::fromHex("01021000");
    // "123" read as hexadecimal is 0x123, of which 0x23 is left.
    QTest::newRow("major past a byte keeps low 8 bits") << "Rev.123.00.1" << QByteArray::fromHex("23000100");
    QTest::newRow("dash gives zeros") << "-" << QByteArray::fromHex("00000000");
    QTest::newRow("empty gives zeros") << "" << QByteArray::fromHex("00000000");
    QTest::newRow("message text gives zeros") << QString::fromUtf8("ファイルが不正または破損の可能性があります")
                                              << QByteArray::fromHex("00000000");
    QTest::newRow("truncated after major") << "Rev.3" << QByteArray::fromHex("03000000");
    QTest::newRow("truncated after minor") << "Rev.3.07" << QByteArray::fromHex("03070000");
    QTest::newRow("dots only") << "..." << QByteArray::fromHex("00000000");
    // Common number parsers, QString::toInt among them, accept a leading sign and would read "+1"
    // as 1; here a signed part counts as 0.
    QTest::newRow("signs are not hex") << "Rev.+1.-2.+3" << QByteArray::fromHex("00000000");
}

void TestCommonRevision::convertFwRev()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QVZCMN_ConvertFwRev(text), bytes.left(3));
    QCOMPARE(QVZCMN_ConvertFwRev_Build(text), bytes);
}

// The minimum comes first and the revision second; swapping them turns the unequal rows round. The
// first differing byte decides, and lower ones no longer matter.
void TestCommonRevision::jdgFwRev_data()
{
    QTest::addColumn<QByteArray>("minimum");
    QTest::addColumn<QByteArray>("revision");
    QTest::addColumn<bool>("atLeast");

    const QByteArray min = QByteArray::fromHex("010210");
    QTest::newRow("same is enough") << min << QByteArray::fromHex("010210") << true;
    QTest::newRow("older patch is not") << min << QByteArray::fromHex("01020f") << false;
    // 03 beats 02 in the minor byte, so patch 00 against 10 is not looked at.
    QTest::newRow("newer minor with lower patch is") << min << QByteArray::fromHex("010300") << true;
    QTest::newRow("older major is not") << min << QByteArray::fromHex("00ffff") << false;
    // As a signed char 0x80 is -128 and would fall below 0x01.
    QTest::newRow("bytes are unsigned") << min << QByteArray::fromHex("800000") << true;
    QTest::newRow("zero revision is below a minimum") << min << QByteArray::fromHex("000000") << false;
    QTest::newRow("missing bytes count as 0") << QByteArray::fromHex("01") << QByteArray::fromHex("010000") << true;
    QTest::newRow("empty revision against a minimum") << min << QByteArray() << false;
    QTest::newRow("both empty are equal") << QByteArray() << QByteArray() << true;
    // The fourth byte is the build, so build 0 satisfies a minimum that carries build 9.
    QTest::newRow("a fourth byte is ignored") << QByteArray::fromHex("01021009") << QByteArray::fromHex("01021000")
                                              << true;
}

void TestCommonRevision::jdgFwRev()
{
    QFETCH(QByteArray, minimum);
    QFETCH(QByteArray, revision);
    QFETCH(bool, atLeast);
    QCOMPARE(QVZCMN_JdgFwRev(minimum, revision), atLeast);
}

// Unlike the minimum check, this one is for equality and takes in the build byte. Short arrays
// count as padded with zeros to four bytes, and anything past the fourth is ignored.
void TestCommonRevision::jdgFwRevBuild_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same four bytes") << QByteArray::fromHex("01021003") << QByteArray::fromHex("01021003") << true;
    QTest::newRow("builds differ") << QByteArray::fromHex("01021003") << QByteArray::fromHex("01021004") << false;
    QTest::newRow("patches differ") << QByteArray::fromHex("01021003") << QByteArray::fromHex("01021103") << false;
    QTest::newRow("missing build counts as 0") << QByteArray::fromHex("010210") << QByteArray::fromHex("01021000")
                                               << true;
    QTest::newRow("missing build against a build") << QByteArray::fromHex("010210")
                                                   << QByteArray::fromHex("01021001") << false;
    QTest::newRow("empty equals zeros") << QByteArray() << QByteArray::fromHex("00000000") << true;
    QTest::newRow("a fifth byte is ignored") << QByteArray::fromHex("0102100399")
                                             << QByteArray::fromHex("01021003") << true;
}

void TestCommonRevision::jdgFwRevBuild()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, equal);
    QCOMPARE(QVZCMN_JdgFwRev_Build(first, second), equal);
    // Equality must not depend on the order of the arguments, which matters most for the rows
    // whose arrays differ in length.
    QCOMPARE(QVZCMN_JdgFwRev_Build(second, first), equal);
}

void TestCommonRevision::fwRevText_data()
{
    QTest::addColumn<QList<int>>("numbers"); // major, minor, patch, build
    QTest::addColumn<QString>("text");       // empty: the run could not read it back
    QTest::newRow("plain") << QList<int>{1, 2, 10, 0} << "Rev.1.02.10";
    QTest::newRow("with build") << QList<int>{1, 2, 10, 3} << "Rev.1.02.10 (build 3)";
    QTest::newRow("largest") << QList<int>{99, 99, 99, 99} << "Rev.99.99.99 (build 99)";
    QTest::newRow("build only") << QList<int>{0, 0, 0, 7} << "Rev.0.00.00 (build 7)";
    // All zeros is also what unreadable text parses to, so no text is made for it; a build alone,
    // as in the row above, is enough to get one.
    QTest::newRow("all zeros") << QList<int>{0, 0, 0, 0} << QString();
    QTest::newRow("build of three digits") << QList<int>{0, 0, 0, 12800} << QString();
    QTest::newRow("major of three digits") << QList<int>{12800, 0, 0, 0} << QString();
    // Each part has room for two decimal digits, so 99 is the largest accepted and 100 yields no
    // text at all rather than a shortened one.
    QTest::newRow("minor 100") << QList<int>{1, 100, 0, 0} << QString();
    QTest::newRow("patch 100") << QList<int>{1, 0, 100, 0} << QString();
    QTest::newRow("negative") << QList<int>{1, -1, 0, 0} << QString();
}

void TestCommonRevision::fwRevText()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QString, text);
    // Every row needs exactly these four numbers in this order, since at() requires a valid index.
    const QString made = QVZCMN_FwRevText(numbers.at(0), numbers.at(1), numbers.at(2), numbers.at(3));
    QCOMPARE(made, text);
    if (made.isEmpty())
        return;
    // The run reads the very same numbers back, each part's decimal digits as hexadecimal.
    QByteArray expected;
    // Packs two decimal digits into one byte: 10 gives 1 * 16 + 0 = 0x10, and 99 gives 9 * 16 + 9
    // = 0x99. This holds only for 0 to 99, which the rows that have a text keep to.
    for (const int n : numbers)
        expected.append(char((n / 10) * 16 + n % 10));
    QCOMPARE(QVZCMN_ConvertFwRev_Build(made), expected);
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCommonRevision)
#include "tst_common_revision.moc"
