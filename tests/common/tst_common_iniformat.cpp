// The program's own INI form: what it writes is byte for byte what Qt's INI writer
// writes for the same plain values, files of Qt's writer (and hand-written ones Qt
// reads safely) read back as Qt reads them, an object spelling is read as absent
// however it is spelled, and nothing ever enters QVariant's stream reader (the
// process is armed to die there). A write that does not go out whole is refused, and
// QSettings then keeps the old file.

#include "common/QvzIniFormat.h"
#include "common/QvzIniStore.h"

#include "support/FileSizeLimit.h"
#include "support/VariantStreamTrap.h"

#include <QBuffer>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QSettings::SettingsMap ReadAll(QSettings &store)
{
    QSettings::SettingsMap map;
    for (const QString &key : store.allKeys())
        map.insert(key, store.value(key));
    return map;
}

// A device that takes at most `room` bytes, as a full disk would.
class CShortDevice : public QBuffer
{
public:
    explicit CShortDevice(qint64 room) : m_room(room) {}

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 taken = qMin(length, m_room);
        m_room -= taken;
        return taken == 0 && length > 0 ? -1 : QBuffer::writeData(data, taken);
    }

private:
    qint64 m_room;
};

// Runs `work` in a forked child; its exit code, or 128 + the signal that ended it.
template <typename Work>
int InChild(Work work)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The test library's crash handler would report the child's end as the test's.
        for (const int signal : {SIGILL, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
            std::signal(signal, SIG_DFL);
        ::_exit(work());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

QString AllBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    return QString::fromLatin1(bytes);
}

} // namespace

class TestCommonIniFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writtenAsQtWritesAndReadBack_data();
    void writtenAsQtWritesAndReadBack();
    void readAsQtReads_data();
    void readAsQtReads();
    void objectSpellingsAreReadAsAbsent_data();
    void objectSpellingsAreReadAsAbsent();
    void trapStopsQtsOwnReader();
    void objectsAreNeverWritten_data();
    void objectsAreNeverWritten();
    void shortWriteIsRefused_data();
    void shortWriteIsRefused();
    void saveCutByTheSizeLimitKeepsTheOldFile_data();
    void saveCutByTheSizeLimitKeepsTheOldFile();
    void noLineLostAtWriteBack_data();
    void noLineLostAtWriteBack();

private:
    QTemporaryDir m_dir;
    int m_serial = 0;
    QString NewPath() { return m_dir.filePath(QStringLiteral("f%1.conf").arg(++m_serial)); }
    // `bytes` read by each reader from a file of its own, never opened before. Ours
    // reads every file without a format error (Qt's reports one for some it reads).
    QSettings::SettingsMap ReadAsQt(const QByteArray &bytes) { return ReadCopy(bytes, QSettings::IniFormat); }
    QSettings::SettingsMap ReadAsOurs(const QByteArray &bytes) { return ReadCopy(bytes, QvzIniFormat()); }
    QSettings::SettingsMap ReadCopy(const QByteArray &bytes, QSettings::Format format)
    {
        const QString path = NewPath();
        if (!WriteFile(path, bytes))
            return {{QStringLiteral("<not written>"), path}};
        QSettings store(path, format);
        QSettings::SettingsMap map = ReadAll(store);
        if (format != QSettings::IniFormat && store.status() != QSettings::NoError)
            map.insert(QStringLiteral("<status>"), int(store.status()));
        // Qt lists a key as it was spelled, and looks keys up by their normal form:
        // one spelled otherwise (under an empty section, a doubled slash) no lookup
        // reaches, and it is absent to every reader of a value.
        for (const QString &key : map.keys()) {
            if (key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/')) != key)
                map.remove(key);
        }
        return map;
    }
};

void TestCommonIniFormat::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(VariantStreamTrap::Arm());
}

void TestCommonIniFormat::writtenAsQtWritesAndReadBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("plain") << "k" << QVariant(QStringLiteral("text"));
    QTest::newRow("empty") << "k" << QVariant(QString());
    QTest::newRow("; , = quoted") << "g/k" << QVariant(QStringLiteral("a;b,c=d"));
    QTest::newRow("blanks around") << "g/k" << QVariant(QStringLiteral("  a b  "));
    QTest::newRow("quotes and backslashes") << "g/k" << QVariant(QStringLiteral("\"q\" \\ \\\\"));
    QTest::newRow("control characters") << "g/k" << QVariant(QStringLiteral("a\tb\nc\rd\ae\bf\fg\vh\x01i\x1f"));
    QTest::newRow("NUL") << "g/k" << QVariant(QString::fromLatin1("a\0b", 3));
    QTest::newRow("hex digit after an escape") << "g/k" << QVariant(QStringLiteral("\x7f" "abc\x01" "9"));
    QTest::newRow("not ASCII") << "g/k" << QVariant(QStringLiteral("B\u00fchne \u65e5\u672c \U0001F3B5"));
    QTest::newRow("at sign") << "g/k" << QVariant(QStringLiteral("@home"));
    QTest::newRow("object spelling as text") << "g/k" << QVariant(QStringLiteral("@Variant(\\0\\0\\0\\x7f)"));
    QTest::newRow("int") << "BasicConfigInfo/MoniTimeIntSlave" << QVariant(3);
    QTest::newRow("negative int") << "g/k" << QVariant(-300);
    QTest::newRow("bool") << "ListDisplaySetting/Kind" << QVariant(false);
    QTest::newRow("long long") << "g/k" << QVariant(Q_INT64_C(-9000000000));
    QTest::newRow("double") << "g/k" << QVariant(2.5);
    QTest::newRow("byte array, every byte") << "geometry" << QVariant(AllBytes().toLatin1());
    QTest::newRow("byte array, empty") << "NetworkIF" << QVariant(QByteArray());
    QTest::newRow("byte array, a MAC") << "NetworkIF" << QVariant(QByteArray::fromHex("0011aabbccdd"));
    QTest::newRow("size") << "g/k" << QVariant(QSize(1350, -1));
    QTest::newRow("point") << "g/k" << QVariant(QPoint(-4, 7));
    QTest::newRow("rect") << "g/k" << QVariant(QRect(1, 2, 3, 4));
    QTest::newRow("invalid") << "g/k" << QVariant();
    QTest::newRow("string list") << "g/k" << QVariant(QStringList{"a", " b ", "c,d", "@e", ""});
    QTest::newRow("empty string list") << "g/k" << QVariant(QStringList{});
    QTest::newRow("variant list") << "g/k" << QVariant(QVariantList{QByteArray("x\x01"), 5, QSize(1, 2)});
    QTest::newRow("key with blanks, % and others") << "g/a b%c=d;e" << QVariant(1);
    QTest::newRow("key not ASCII") << "g/Gr\u00f6\u00dfe \u65e5" << QVariant(1);
    QTest::newRow("key three deep") << "a/b/c" << QVariant(1);
    QTest::newRow("group General") << "General/k" << QVariant(1);
    QTest::newRow("group general") << "general/k" << QVariant(1);
    QTest::newRow("group with blanks") << "my group/k" << QVariant(1);
    // Each form Qt's writer quotes or escapes, one at a time: a value quoted for one
    // reason alone shows whether that reason alone is seen.
    QTest::newRow("trailing blank alone") << "g/k" << QVariant(QStringLiteral("office "));
    QTest::newRow("leading blank alone") << "g/k" << QVariant(QStringLiteral(" office"));
    QTest::newRow("one blank") << "g/k" << QVariant(QStringLiteral(" "));
    QTest::newRow("blanks inside only") << "g/k" << QVariant(QStringLiteral("stage  left"));
    QTest::newRow("trailing tab") << "g/k" << QVariant(QStringLiteral("office\t"));
    QTest::newRow("leading tab") << "g/k" << QVariant(QStringLiteral("\toffice"));
    QTest::newRow("blank after an escape") << "g/k" << QVariant(QStringLiteral("a\t "));
    QTest::newRow("trailing blank, not ASCII") << "g/k" << QVariant(QStringLiteral("B\u00fchne "));
    QTest::newRow("no-break space at the end") << "g/k" << QVariant(QStringLiteral("a\u00a0"));
    QTest::newRow("semicolon alone") << "g/k" << QVariant(QStringLiteral("a;b"));
    QTest::newRow("comma alone") << "g/k" << QVariant(QStringLiteral("101,office,2"));
    QTest::newRow("equals alone") << "g/k" << QVariant(QStringLiteral("a=b"));
    QTest::newRow("hash") << "g/k" << QVariant(QStringLiteral("#1 ring"));
    QTest::newRow("hash after text") << "g/k" << QVariant(QStringLiteral("a #b"));
    QTest::newRow("quotes at both ends") << "g/k" << QVariant(QStringLiteral("\"office\""));
    QTest::newRow("quote and blank at the end") << "g/k" << QVariant(QStringLiteral("say \" "));
    QTest::newRow("backslash last") << "g/k" << QVariant(QStringLiteral("a\\"));
    QTest::newRow("backslash and blank last") << "g/k" << QVariant(QStringLiteral("a\\ "));
    QTest::newRow("at sign alone") << "g/k" << QVariant(QStringLiteral("@"));
    QTest::newRow("two at signs") << "g/k" << QVariant(QStringLiteral("@@x"));
    QTest::newRow("byte array spelling as text") << "g/k" << QVariant(QStringLiteral("@ByteArray(x)"));
    QTest::newRow("invalid spelling as text") << "g/k" << QVariant(QStringLiteral("@Invalid()"));
    QTest::newRow("size spelling as text") << "g/k" << QVariant(QStringLiteral("@Size(1 2)"));
    QTest::newRow("at sign and blank at the end") << "g/k" << QVariant(QStringLiteral("@home "));
    QTest::newRow("byte array, blanks at the ends") << "g/k" << QVariant(QByteArray(" x "));
    QTest::newRow("byte array, comma") << "g/k" << QVariant(QByteArray("a,b"));
    QTest::newRow("string list, blanks at the ends") << "g/k" << QVariant(QStringList{"office ", " stage", " "});
    QTest::newRow("string list, quotes and commas") << "g/k" << QVariant(QStringList{"\"", ",", ";", "=", "#"});
    QTest::newRow("string list, at signs") << "g/k" << QVariant(QStringList{"@", "@@", "@Invalid()", "@Size(1 2)"});
    QTest::newRow("string list of one") << "g/k" << QVariant(QStringList{"office "});
    QTest::newRow("string list of empties") << "g/k" << QVariant(QStringList{"", ""});
}

// One value beside the keys the window writes: Qt's writer and ours give the same
// bytes, and both readers read them back the same.
void TestCommonIniFormat::writtenAsQtWritesAndReadBack()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    const QString qtPath = NewPath();
    const QString ourPath = NewPath();
    for (const QString &path : {qtPath, ourPath}) {
        QSettings store(path, path == qtPath ? QSettings::IniFormat : QvzIniFormat());
        store.setValue(QStringLiteral("splitter1"), 280);
        store.setValue(key, value);
        store.setValue(QStringLiteral("BasicConfigInfo/CompTargetDevice"), true);
        store.sync();
        QCOMPARE(store.status(), QSettings::NoError);
    }
    QCOMPARE(ReadFile(ourPath), ReadFile(qtPath));

    // Each reader parses a copy of its own: QSettings keeps one parse per path, which
    // a second reader of the same path would be handed.
    const QByteArray written = ReadFile(ourPath);
    const QSettings::SettingsMap read = ReadAsOurs(written);
    const QSettings::SettingsMap expected = ReadAsQt(written);
    QCOMPARE(read.keys(), expected.keys());
    for (const QString &k : read.keys()) {
        QCOMPARE(read.value(k).userType(), expected.value(k).userType());
        QCOMPARE(read.value(k), expected.value(k));
    }
    // Text and bytes come back exactly, blanks and all (a list of one as its one string).
    const int type = value.userType();
    if (type == QMetaType::QString || type == QMetaType::QByteArray)
        QCOMPARE(read.value(key), value);
    if (type == QMetaType::QStringList && value.toStringList().size() != 1)
        QCOMPARE(read.value(key).toStringList(), value.toStringList());
    if (type == QMetaType::QStringList && value.toStringList().size() == 1)
        QCOMPARE(read.value(key), QVariant(value.toStringList().constFirst()));
}

void TestCommonIniFormat::readAsQtReads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[g]\nk=v\n");
    QTest::newRow("byte order mark, text not ASCII") << QByteArray("\xEF\xBB\xBF[g]\nk=B\xC3\xBChne\n");
    QTest::newRow("comments and blank lines") << QByteArray("; c\n\n[g]\n  ; d\nk = v ; e\nj=\"x;y\"\n");
    QTest::newRow("CR LF") << QByteArray("[g]\r\nk=v\r\nj=1, 2\r\n");
    QTest::newRow("continued line") << QByteArray("[g]\nk=a\\\nb\nj=c\n");
    QTest::newRow("escapes") << QByteArray("[g]\nk=\\x41\\102\\t\\\"\\q\\\\\n");
    QTest::newRow("quoted across lines") << QByteArray("[g]\nk=\"a\nb\"\nj=1\n");
    QTest::newRow("lists") << QByteArray("[VLAN_LIST]\nVLAN2=101,office,2\nVLAN3=102,@home,3\nVLAN4=103,@@x,4\n"
                                         "VLAN5=1, \"2, 3\" ,4\nVLAN6=,\n");
    QTest::newRow("list of plain spellings") << QByteArray("[g]\nk=@ByteArray(a), @Size(1 2), @Invalid(), x\n");
    QTest::newRow("plain spellings")
        << QByteArray("[g]\na=@ByteArray(\\x1\\xd9\\xd0\\xcb)\nb=@Size(3 4)\nc=@Point(5 6)\nd=@Rect(1 2 3 4)\n"
                      "e=@Invalid()\nf=@String(x\\0y)\ng=@@z\nh=@Size(3)\ni=@Rect(a b c d)\nj=@Unknown(1)\nk=@\n");
    QTest::newRow("sections") << QByteArray("k=1\n[General]\nj=2\n[%General]\ni=3\n[a%20b\\c]\nh=4\n[ s ]\ng=5\n");
    QTest::newRow("escaped keys") << QByteArray("[g]\na%3Db=1\nc%U00E9=2\nd\\e=3\n%zz=4\n%4=5\n");
    QTest::newRow("key written twice") << QByteArray("[g]\nk=1\nk=2\n");
    QTest::newRow("section written twice") << QByteArray("[g]\nk=1\n[h]\nj=2\n[g]\ni=3\n");
    QTest::newRow("lines without equals") << QByteArray("[g]\nnothing\nk=1\n[\nj=2\n");
    QTest::newRow("backslash last") << QByteArray("[g]\nk=a \\");
    QTest::newRow("keys no lookup reaches") << QByteArray("[]\na=1\n[g]\nb\\\\c=2\nd\\=3\n\\e=4\n[h\\]\nf=5\n[i]\ng=6\n");
    QTest::newRow("quoted blanks kept, plain ones dropped")
        << QByteArray("[g]\na=\"office \"\nb= office \nc=\" \"\nd=\"\\toffice\\t\"\ne=\\t x \\t\n");
    QTest::newRow("hash is no comment") << QByteArray("[g]\n#k=1\nj=a #b\n");
}

void TestCommonIniFormat::readAsQtReads()
{
    QFETCH(QByteArray, file);
    const QSettings::SettingsMap expected = ReadAsQt(file);
    const QSettings::SettingsMap read = ReadAsOurs(file);
    QCOMPARE(read.keys(), expected.keys());
    for (const QString &key : read.keys()) {
        QCOMPARE(read.value(key).userType(), expected.value(key).userType());
        QCOMPARE(read.value(key), expected.value(key));
    }
}

void TestCommonIniFormat::objectSpellingsAreReadAsAbsent_data()
{
    QTest::addColumn<QByteArray>("file");
    // The keys read, besides the one left out.
    QTest::addColumn<QStringList>("kept");
    const QByteArray garbled = "@Variant(\\0\\0\\0\\xGB2310\\0\\x1)";
    const QStringList kept{QStringLiteral("after")};
    QTest::newRow("plain") << QByteArray("[General]\ngeometry=" + garbled + "\nafter=1\n") << kept;
    QTest::newRow("at in \\x") << QByteArray("geometry=\\x40Variant(\\0\\0\\0\\xGB2310\\0\\x1)\nafter=1\n") << kept;
    QTest::newRow("at in octal") << QByteArray("geometry=\\100Variant(\\0\\0\\0\\xGB2310\\0\\x1)\nafter=1\n") << kept;
    QTest::newRow("quoted") << QByteArray("geometry=\"" + garbled + "\"\nafter=1\n") << kept;
    QTest::newRow("second of a list") << QByteArray("geometry=7," + garbled + "\nafter=1\n") << kept;
    QTest::newRow("date and time") << QByteArray("geometry=@DateTime(\\0\\0\\0\\x1)\nafter=1\n") << kept;
    QTest::newRow("well formed, a string") << QByteArray("geometry=@Variant(\\0\\0\\0\\n\\0\\0\\0\\0\\x2\\0x)\nafter=1\n")
                                           << kept;
    QTest::newRow("escaped closing parenthesis") << QByteArray("geometry=" + garbled.left(garbled.size() - 1)
                                                               + "\\x29\nafter=1\n")
                                                 << kept;
    // The byte order marks: text decoded as UTF-8 drops the one before the spelling.
    QTest::newRow("byte order marks, file and value")
        << QByteArray("\xEF\xBB\xBF[General]\ngeometry=\xEF\xBB\xBF" + garbled + "\nafter=1\n") << kept;
    QTest::newRow("byte order mark, file only")
        << QByteArray("\xEF\xBB\xBF[General]\ngeometry=" + garbled + "\nafter=1\n") << kept;
}

// Read through QSettings in this process, armed to die if the stream reader is ever
// entered: every value that reaches QSettings is a plain one.
void TestCommonIniFormat::objectSpellingsAreReadAsAbsent()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, kept);
    const QString path = NewPath();
    QVERIFY(WriteFile(path, file));
    if (!kept.contains(QStringLiteral("geometry")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("values written as objects.*geometry")));
    QSettings store(path, QvzIniFormat());
    QStringList keys = store.allKeys();
    keys.sort();
    kept.sort();
    QCOMPARE(keys, kept);
    for (const QString &key : keys) {
        const int type = store.value(key).userType();
        QVERIFY2(type == QMetaType::QString || type == QMetaType::QStringList, qPrintable(key));
    }
}

// The trap this test arms stops Qt's own reader of such a value, where the test above
// reads around it: a child armed as this process is dies on the first such value.
void TestCommonIniFormat::trapStopsQtsOwnReader()
{
    const QString path = NewPath();
    QVERIFY(WriteFile(path, "k=@Variant(\\0\\0\\0\\n\\0\\0\\0\\0\\x2\\0x)\n"));
    QCOMPARE(InChild([&] { return QSettings(path, QvzIniFormat()).contains(QStringLiteral("k")) ? 1 : 0; }), 0);
    const int code = InChild([&] { return QSettings(path, QSettings::IniFormat).contains(QStringLiteral("k")) ? 0 : 1; });
    QVERIFY2(code == 128 + SIGILL || code == 128 + SIGABRT, qPrintable(QString::number(code)));
}

void TestCommonIniFormat::objectsAreNeverWritten_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("date and time") << QVariant(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    QTest::newRow("list of one") << QVariant(QVariantList{1});
    QTest::newRow("list holding a list") << QVariant(QVariantList{1, QVariant(QVariantList{2, 3})});
    QTest::newRow("map") << QVariant(QVariantMap{{QStringLiteral("a"), 1}});
    QTest::newRow("float") << QVariant(1.5f);
}

// A value the reader would not give back is refused as a whole: the file as it was.
void TestCommonIniFormat::objectsAreNeverWritten()
{
    QFETCH(QVariant, value);
    const QString path = NewPath();
    const QByteArray before = "[g]\nk=1\n";
    QVERIFY(WriteFile(path, before));
    QSettings store(path, QvzIniFormat());
    store.setValue(QStringLiteral("g/j"), value);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has no INI form of its own")));
    store.sync();
    QCOMPARE(store.status(), QSettings::AccessError);
    QCOMPARE(ReadFile(path), before);
}

void TestCommonIniFormat::shortWriteIsRefused_data()
{
    QTest::addColumn<int>("room");
    QTest::newRow("nothing taken") << 0;
    QTest::newRow("one byte short") << -1;
    QTest::newRow("half") << -2;
}

void TestCommonIniFormat::shortWriteIsRefused()
{
    QFETCH(int, room);
    QSettings::SettingsMap map{{QStringLiteral("geometry"), QByteArray(300, 'x')},
                               {QStringLiteral("BasicConfigInfo/MoniTimeStopPoe"), 5}};
    QByteArray whole;
    QVERIFY(QvzIniWriteMap(map, &whole));
    const qint64 taken = room == -1 ? whole.size() - 1 : room == -2 ? whole.size() / 2 : room;
    CShortDevice device(taken);
    QVERIFY(device.open(QIODevice::WriteOnly));
    QVERIFY(!QvzIniWriteDevice(device, map));
    CShortDevice roomy(whole.size());
    QVERIFY(roomy.open(QIODevice::WriteOnly));
    QVERIFY(QvzIniWriteDevice(roomy, map));
    QCOMPARE(roomy.data(), whole);
}

void TestCommonIniFormat::saveCutByTheSizeLimitKeepsTheOldFile_data()
{
    QTest::addColumn<int>("valueBytes");
    QTest::addColumn<int>("limit");
    // Larger than the file's buffer: the write itself is cut.
    QTest::newRow("large store, cut at the write") << 20000 << 4096;
    // Within the buffer: every write is taken, and only the flush meets the limit.
    QTest::newRow("small store, cut only at the flush") << 300 << 128;
}

// A save that meets the file-size limit: QSettings keeps the old file, byte for byte,
// and says so.
void TestCommonIniFormat::saveCutByTheSizeLimitKeepsTheOldFile()
{
    QFETCH(int, valueBytes);
    QFETCH(int, limit);
    const QString path = NewPath();
    QByteArray before = "[General]\ngeometry=@ByteArray(old)\n[BasicConfigInfo]\nMoniTimeStopPoe=12\n";
    QVERIFY(WriteFile(path, before));
    // In a child that ends at once: the store, once gone, would save again.
    const int code = InChild([&] {
        const CFileSizeLimit cut(rlim_t(limit), CFileSizeLimit::IgnoredHere);
        if (!cut.IsSet())
            return 3;
        QSettings store(path, QvzIniFormat());
        store.setValue(QStringLiteral("geometry"), QByteArray(valueBytes, 'g'));
        store.sync();
        return store.status() == QSettings::AccessError ? 0 : 2;
    });
    QCOMPARE(code, 0);
    QCOMPARE(ReadFile(path), before);
    const QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : left)
        QVERIFY2(!name.startsWith(QFileInfo(path).fileName() + QLatin1Char('.')), qPrintable(name));
}

void TestCommonIniFormat::noLineLostAtWriteBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key"); // a key the save keeps with its value; empty: none
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("keptAsBad");
    QTest::newRow("a section name holding a NUL: its key kept")
        << QByteArray("[General]\nown=1\n[\0General]\nk=v\n", 31) << QStringLiteral("\0General/k") << "v"
        << false;
    QTest::newRow("a key holding a NUL: kept whole") << QByteArray("[General]\nown=1\nk\0x=v\0w\n", 25)
                                                    << QStringLiteral("k\0x") << QStringLiteral("v\0w") << false;
    QTest::newRow("a key under an empty section: the file kept as .bad")
        << QByteArray("[General]\nown=1\n[]\ne=1\n") << QString() << QString() << true;
    QTest::newRow("a doubled slash: the file kept as .bad")
        << QByteArray("[General]\nown=1\n[g]\nb\\\\c=2\n") << QString() << QString() << true;
}

// A save of a store writes back every line it read: a line it cannot keep is never lost
// without a word, the file is kept whole as ".bad" before it and the log says so.
void TestCommonIniFormat::noLineLostAtWriteBack()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, keptAsBad);
    const QString path = NewPath();
    QVERIFY(WriteFile(path, file));
    if (keptAsBad)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("holds lines no key is read from")));
    QvzIniStore store(path, 64 * 1024);
    QCOMPARE(store.load(), 0);
    store.setValue(QStringLiteral("own"), QStringLiteral("2"));
    QVERIFY(store.sync());
    QvzIniStore again(path, 64 * 1024);
    QCOMPARE(again.load(), 0);
    QCOMPARE(again.value(QStringLiteral("own")).toString(), QStringLiteral("2"));
    if (!key.isEmpty())
        QCOMPARE(again.value(key).toString(), value);
    QCOMPARE(QFileInfo::exists(path + QStringLiteral(".bad")), keptAsBad);
    if (keptAsBad)
        QCOMPARE(ReadFile(path + QStringLiteral(".bad")), file);
}

QTEST_MAIN(TestCommonIniFormat)
#include "tst_common_iniformat.moc"
