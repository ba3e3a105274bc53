// Result codes: names, descriptions, message texts and the translation of
// system error numbers.

#include "dante/platform_shared/aud_error.h"

#include <QtTest>

#include <cerrno>
#include <cstring>

// Pins the observable contract of the result codes: table lookups, formatted messages and the
// mapping from errno. A slot ending in _data fills rows that QTest feeds one at a time to the slot
// of the same name, which fetches the columns by name. The messages for AUD_ERR_SYSTEM depend on
// the global errno, so those tests set it themselves.
class TestDanteErrors : public QObject
{
    Q_OBJECT

private slots:
    void namesAndDescriptions_data();
    void namesAndDescriptions();
    void everyCodeHasARow();
    void messages_data();
    void messages();
    void systemMessageNamesTheLastSystemError();
    void messageOfUnknownCodeIsBounded();
    void fromSystemError_data();
    void fromSystemError();
    void systemErrorDescription();
};

void TestDanteErrors::namesAndDescriptions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("0 first row") << 0 << "SUCCESS" << "success";
    QTest::newRow("3") << 3 << "INVALIDPARAMETER" << "invalid parameter";
    QTest::newRow("11") << 11 << "NOTFOUND" << "object or item not found";
    QTest::newRow("16 spelt ACCES") << 16 << "ACCES" << "access";
    QTest::newRow("44") << 44 << "PROTOTYPE" << "wrong protocol type for socket";
    QTest::newRow("48 last row") << 48 << "NOTRUNNING" << "not running";
    // A null QString, not merely an empty one, marks a code for which both lookups must return a
    // null pointer. The test branches on isNull(), so writing "" here would send the row down the
    // text comparison instead.
    QTest::newRow("49 past the table") << 49 << QString() << QString();
    QTest::newRow("-1") << -1 << QString() << QString();
    QTest::newRow("0x100 a routing code") << 0x100 << QString() << QString();
}

void TestDanteErrors::namesAndDescriptions()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(QString, description);
    const char *gotName = aud_error_get_name(code);
    const char *gotDescription = aud_error_get_description(code);
    if (name.isNull()) {
        QVERIFY(!gotName);
        QVERIFY(!gotDescription);
    } else {
        QCOMPARE(QString::fromLatin1(gotName), name);
        QCOMPARE(QString::fromLatin1(gotDescription), description);
    }
}

void TestDanteErrors::everyCodeHasARow()
{
    // The enumerators and the table must not drift apart.
    for (int code = AUD_SUCCESS; code < AUD_ERR_COUNT; ++code) {
        // The code is printed on failure, because the loop would otherwise not tell which
        // enumerator lacks its row.
        QVERIFY2(aud_error_get_name(code), qPrintable(QString::number(code)));
        QVERIFY(aud_error_get_description(code));
    }
    // Non-null rows alone would also pass with a table shifted by one entry, so two codes are tied
    // to their exact names.
    QCOMPARE(QString::fromLatin1(aud_error_get_name(AUD_ERR_TIMEDOUT)), QStringLiteral("TIMEDOUT"));
    QCOMPARE(QString::fromLatin1(aud_error_get_name(AUD_ERR_DNSSDFAIL)), QStringLiteral("DNSSDFAIL"));
}

void TestDanteErrors::messages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("success") << 0 << "success";
    // A failure appends the code as four hex digits and its name: 11 becomes 0x000b. Success
    // carries no such suffix.
    QTest::newRow("not found") << 11 << "object or item not found: (0x000b=NOTFOUND)";
    QTest::newRow("invalid parameter") << 3 << "invalid parameter: (0x0003=INVALIDPARAMETER)";
    QTest::newRow("not running") << 48 << "not running: (0x0030=NOTRUNNING)";
}

void TestDanteErrors::messages()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    char buffer[AUD_ERROR_MESSAGE_SIZE];
    QCOMPARE(aud_error_message(code, buffer), buffer);
    QCOMPARE(QString::fromLatin1(buffer), text);
}

void TestDanteErrors::systemMessageNamesTheLastSystemError()
{
    char buffer[AUD_ERROR_MESSAGE_SIZE];
    // The message for AUD_ERR_SYSTEM is built from errno at the time of the call, so nothing that
    // may change errno can go between these two lines.
    errno = ENOENT;
    aud_error_message(AUD_ERR_SYSTEM, buffer);
    // The number is padded to four hex digits, so an ENOENT of 2 reads 0x0002. No symbolic name
    // follows it, unlike in the messages of the table's codes.
    const QString expected = QStringLiteral("System error: %1: (0x%2)")
                                 .arg(QString::fromLocal8Bit(strerror(ENOENT)))
                                 .arg(ENOENT, 4, 16, QLatin1Char('0'));
    QCOMPARE(QString::fromLocal8Bit(buffer), expected);
}

void TestDanteErrors::messageOfUnknownCodeIsBounded()
{
    // Eight spare bytes filled with 'x' lie behind the size the library may use. The one at index
    // AUD_ERROR_MESSAGE_SIZE is the first out of bounds and must still be 'x' afterwards.
    char buffer[AUD_ERROR_MESSAGE_SIZE + 8];
    memset(buffer, 'x', sizeof buffer);
    aud_error_message(0x1234, buffer);
    QVERIFY(strlen(buffer) < AUD_ERROR_MESSAGE_SIZE);
    QVERIFY(QByteArray(buffer).contains("0x1234"));
    QCOMPARE(buffer[AUD_ERROR_MESSAGE_SIZE], 'x');
}

void TestDanteErrors::fromSystemError_data()
{
    QTest::addColumn<int>("systemError");
    QTest::addColumn<int>("code");
    QTest::newRow("no error") << 0 << int(AUD_SUCCESS);
    QTest::newRow("EAGAIN reads as nothing more to read") << EAGAIN << int(AUD_ERR_TIMEDOUT);
    // On Linux this is the same number as EAGAIN, so both rows take the same path there.
    QTest::newRow("EWOULDBLOCK") << EWOULDBLOCK << int(AUD_ERR_TIMEDOUT);
    QTest::newRow("ETIMEDOUT") << ETIMEDOUT << int(AUD_ERR_TIMEDOUT);
    QTest::newRow("EINVAL is 3, never 4") << EINVAL << int(AUD_ERR_INVALIDPARAMETER);
    // EPERM and EACCES fold into one code, so the translation cannot be reversed.
    QTest::newRow("EPERM") << EPERM << int(AUD_ERR_ACCES);
    QTest::newRow("EACCES") << EACCES << int(AUD_ERR_ACCES);
    QTest::newRow("EINTR") << EINTR << int(AUD_ERR_INTERRUPTED);
    QTest::newRow("ECONNREFUSED") << ECONNREFUSED << int(AUD_ERR_CONNREFUSED);
    QTest::newRow("ECONNRESET") << ECONNRESET << int(AUD_ERR_CONNRESET);
    QTest::newRow("EADDRINUSE") << EADDRINUSE << int(AUD_ERR_ADDRINUSE);
    QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP << int(AUD_ERR_NOTSUPPORTED);
    QTest::newRow("ENOTSOCK") << ENOTSOCK << int(AUD_ERR_NOTSOCK);
    QTest::newRow("ESOCKTNOSUPPORT") << ESOCKTNOSUPPORT << int(AUD_ERR_SOCKTNOSUPPORT);
    // Numbers without a mapping of their own fall back to AUD_ERR_SYSTEM.
    QTest::newRow("EPIPE is not listed") << EPIPE << int(AUD_ERR_SYSTEM);
    QTest::newRow("unknown number") << 99999 << int(AUD_ERR_SYSTEM);
}

void TestDanteErrors::fromSystemError()
{
    QFETCH(int, systemError);
    QFETCH(int, code);
    QCOMPARE(aud_error_from_system_error(systemError), code);
}

void TestDanteErrors::systemErrorDescription()
{
    errno = EACCES;
    QCOMPARE(aud_system_error_get_last(), EACCES);
    QCOMPARE(QString::fromLocal8Bit(aud_system_error_get_description(EACCES)),
             QString::fromLocal8Bit(strerror(EACCES)));
    // Asking for a description does not disturb the last error.
    errno = EBADF;
    // The described error differs from the one stored in errno, so an overwrite would show up as
    // ENOENT in place of EBADF.
    aud_system_error_get_description(ENOENT);
    QCOMPARE(aud_system_error_get_last(), EBADF);
}

// Generates a main() without an application object. The moc output has to be included below
// because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestDanteErrors)
#include "tst_dante_errors.moc"
