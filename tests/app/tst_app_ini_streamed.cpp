// The window's INI files at start holding values Qt's INI reader would stream into
// objects ("@Variant(...)", however spelled): "vlan_setting.ini" and "setting.ini" of
// the data folder, read with that line left out, and the window's own store, kept as
// ".bad" and mended before its first read. A store that is no store of ours (a FIFO,
// a file larger than the window ever writes) is set aside as ".bad"; one that can be
// neither mended nor set aside is neither read nor written; the files QSettings would
// fall back on beside and above the store are never read. A garbled such value crashes
// the reader and a FIFO blocks it, so each start, and the writes of the window's end,
// run in a child process of this binary: a crash or a hang is a failed row. The child
// dies the moment anything enters QVariant's stream reader, whatever it would have
// decoded. No lock file is taken or looked at beside any of them.

#include "app/CWindowSettings.h"
#include "common/QvzFileLimits.h"
#include "common/QvzIniFormat.h"
#include "common/QvzIniGuard.h"
#include "common/QvzRegularFile.h"
#include "common/QvzSavedFiles.h"
#include "views/QvzUserDialogs.h"

#include "support/FileKind.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "support/VariantStreamTrap.h"

#include <QApplication>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kChildArgument[] = "--start-in-child";

class CFolderHost : public IWindowSettingsHost
{
public:
    explicit CFolderHost(const QString &folder) : m_folder(folder) {}
    CModelInfo *Registry() override { return nullptr; }
    CNetworkManager *Network() override { return nullptr; }
    IQvzUserDialogs &Dialogs() override { return m_dialogs; }
    QString DataFilePath(const QString &name) const override { return m_folder + QLatin1Char('/') + name; }
    void RestartPoePauseTimers() override {}
    void RedisplaySnapshotChange() override {}

private:
    QString m_folder;
    CQvzScriptedUserDialogs m_dialogs;
};

// The store as the window reads it, read only when it cannot block the reader.
QByteArray StoredGeometry()
{
    QFile file(WindowSettingsStorePath());
    if (!QvzOpenRegularFile(file) || file.size() > kMaxWindowSettingsFileBytes)
        return "<not read>";
    QSettings store(WindowSettingsStorePath(), QvzIniFormat());
    return store.value(QStringLiteral("geometry")).toByteArray().toHex();
}

// The window's reads at start, with what they found printed one per line, and the
// writes of a change and of the window's end.
int StartInChild(const QString &folder)
{
    OwnTestHome::Enter();
    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    CFolderHost host(folder);
    CWindowSettings settings(form, window, host, nullptr);
    settings.readSettings();
    settings.ReadSettingIniFile();
    settings.ReadVlanSettingFile();
    QStringList out;
    out << QStringLiteral("poe=%1").arg(settings.Monitoring().MoniTimeStopPoe);
    out << QStringLiteral("slave=%1").arg(settings.Monitoring().MoniTimeIntSlave);
    out << QStringLiteral("netif=%1").arg(QString::fromLatin1(settings.SavedNetworkIF().toHex()));
    out << QStringLiteral("geometry=%1").arg(QString::fromLatin1(StoredGeometry()));
    out << QStringLiteral("bundle=%1").arg(settings.GetSettingIniData(INI_KEY_FILETRANSFER_BUNDLESIZE));
    QStringList vlans;
    for (const vlanData_t &v : settings.VlanList())
        vlans << QStringLiteral("%1:%2:%3").arg(v.vlanId).arg(v.vlanName).arg(v.registNum);
    out << QStringLiteral("vlans=%1").arg(vlans.join(QLatin1Char(' ')));
    // A value read may hold a NUL: the lines are written whole.
    const QByteArray text = out.join(QLatin1Char('\n')).toUtf8().append('\n');
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
    settings.SetWritable();
    settings.SaveChangedSettings(CWindowSettings::kSettingsLayout | CWindowSettings::kSettingsInterface
                                 | CWindowSettings::kSettingsMonitoring);
    QvzWriteSettingsAtProgramEnd(settings);
    return 0;
}

// Sets or clears the immutable flag of a folder: nothing in it can then be made,
// renamed or removed, even by root. False where the file system has no such flag.
bool SetImmutable(const QString &folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Clears the flag again before the folder is removed.
struct StImmutableFolder {
    QString folder;
    ~StImmutableFolder()
    {
        if (!folder.isEmpty())
            SetImmutable(folder, false);
    }
};

// The store of a child started with HOME `home`: the same place under that home.
QString ChildStorePath(const QString &home)
{
    return home + QLatin1Char('/') + QDir::home().relativeFilePath(WindowSettingsStorePath());
}

// Starts the child on the data folder `data` with HOME `home` (and `env` besides),
// waits for it and gives its lines. False, with `failure` set, when it did not end
// well within the bound: a crash, a hang or another exit code.
bool RunChild(const QString &home, const QString &data, const QMap<QString, QString> &env, QStringList *lines,
              QString *failure)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("MESHLOOK_TEST_HOME"), home);
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChildArgument), data});
    if (!child.waitForStarted(30000)) {
        *failure = QStringLiteral("the child did not start");
        return false;
    }
    // A start blocked on a FIFO never ends; a few seconds under the sanitizers on a
    // busy machine is a start that ends.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(30000);
        *failure = QStringLiteral("the child did not end within 120 s (blocked)");
        return false;
    }
    *lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *failure = QStringLiteral("the child crashed or failed (exit status %1, code %2); it printed: %3")
                       .arg(child.exitStatus())
                       .arg(child.exitCode())
                       .arg(lines->join(QStringLiteral(" | ")));
        return false;
    }
    return true;
}

QString Missing(const QStringList &expected, const QStringList &lines)
{
    for (const QString &line : expected) {
        if (!lines.contains(line))
            return QStringLiteral("not read: %1; read: %2").arg(line, lines.join(QStringLiteral(" | ")));
    }
    return QString();
}

QByteArray FromFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ToFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QByteArray kGarbled = "@Variant(\\0\\0\\0\\xGB2310\\0\\x1)";

// The ways of spelling the same garbled value.
QList<QPair<const char *, QByteArray>> Spellings()
{
    return {{"plain", kGarbled},
            {"at in \\x", "\\x40Variant(\\0\\0\\0\\xGB2310\\0\\x1)"},
            {"at in octal", "\\100Variant(\\0\\0\\0\\xGB2310\\0\\x1)"},
            {"quoted", "\"" + kGarbled + "\""},
            {"second of a list", "7," + kGarbled}};
}

const QByteArray kStore = "[General]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\n"
                          "[BasicConfigInfo]\nMoniTimeStopPoe=12\n";
const QByteArray kVlans = "[VLAN_LIST]\nVLAN2=101,office,2\nVLAN3=102,@home,3\nVLAN4=103,@@Variant(x),4\n";
const QByteArray kSettingIni = "[FileTransfer]\nBundleSize=250\n";

} // namespace

class TestAppIniStreamed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storeIsFoundWhereQSettingsLooks();
    void startReadsAroundStreamedValues_data();
    void startReadsAroundStreamedValues();
    void startSetsAsideAStoreThatIsNoStore_data();
    void startSetsAsideAStoreThatIsNoStore();
    void fallbackFilesAreNeverRead_data();
    void fallbackFilesAreNeverRead();
    void storeAtItsBoundIsKept_data();
    void storeAtItsBoundIsKept();
    void lockFileIsNeitherTakenNorChecked_data();
    void lockFileIsNeitherTakenNorChecked();
};

void TestAppIniStreamed::initTestCase()
{
    OwnTestHome::Enter();
}

void TestAppIniStreamed::storeIsFoundWhereQSettingsLooks()
{
    QSettings store(QStringLiteral("Korvane"), QCoreApplication::applicationName());
    QCOMPARE(WindowSettingsStorePath(), store.fileName());
}

void TestAppIniStreamed::startReadsAroundStreamedValues_data()
{
    QTest::addColumn<QByteArray>("vlanFile");
    QTest::addColumn<QByteArray>("settingIni");
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<bool>("storeMended");

    const QString allVlans = QStringLiteral("vlans=1:default:1 101:office:2 102:@home:3 103:@Variant(x):4");
    const QStringList readAll{QStringLiteral("poe=12"), QStringLiteral("geometry=01d9d0cb"),
                              QStringLiteral("bundle=250"), allVlans};
    QTest::newRow("values that stay") << kVlans << kSettingIni << kStore << readAll << false;
    QTest::newRow("reproducer in vlan_setting.ini")
        << QByteArray("[VLAN_LIST]\nVLAN2=" + kGarbled + "\n") << kSettingIni << kStore
        << QStringList{QStringLiteral("vlans=1:default:1"), QStringLiteral("bundle=250")} << false;
    QTest::newRow("reproducer in setting.ini")
        << kVlans << QByteArray("[FileTransfer]\nBundleSize=" + kGarbled + "\n") << kStore
        << QStringList{QStringLiteral("bundle=100"), allVlans, QStringLiteral("poe=12")} << false;
    for (const auto &spelling : Spellings()) {
        const QByteArray line = "Odd=" + spelling.second + "\n";
        QTest::addRow("vlan_setting.ini, %s", spelling.first)
            << kVlans + line << kSettingIni << kStore << readAll << false;
        QTest::addRow("vlan_setting.ini, a VLAN %s", spelling.first)
            << QByteArray(kVlans).replace("VLAN3=102,@home,3", "VLAN3=" + spelling.second) << kSettingIni << kStore
            << QStringList{QStringLiteral("vlans=1:default:1 101:office:2")} << false;
        QTest::addRow("setting.ini, %s", spelling.first)
            << kVlans << QByteArray("[FileTransfer]\n" + line + "BundleSize=250\n") << kStore << readAll << false;
        QTest::addRow("store, %s", spelling.first)
            << kVlans << kSettingIni << QByteArray(kStore + "MoniTimeIntSlave=" + spelling.second + "\n") << readAll
            << true;
    }
    // A byte order mark before the file and before the value: Qt's reader decodes the
    // value's text as UTF-8 and drops the mark, and the object spelling is its first
    // character again. The window reads such a value as absent.
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray marked = bom + kGarbled;
    QTest::newRow("byte order marks, store")
        << kVlans << kSettingIni << QByteArray(bom + kStore + "MoniTimeIntSlave=" + marked + "\n")
        << (readAll + QStringList{QStringLiteral("slave=3")}) << false;
    QTest::newRow("byte order marks, setting.ini")
        << kVlans << QByteArray(bom + "[FileTransfer]\nOdd=" + marked + "\nBundleSize=250\n") << kStore << readAll
        << false;
    QTest::newRow("byte order marks, vlan_setting.ini")
        << QByteArray(bom + kVlans + "Odd=" + marked + "\n") << kSettingIni << kStore << readAll << false;
    QTest::newRow("byte order marks, vlan_setting.ini, a VLAN")
        << QByteArray(bom + QByteArray(kVlans).replace("VLAN3=102,@home,3", "VLAN3=" + marked)) << kSettingIni
        << kStore << QStringList{QStringLiteral("vlans=1:default:1 101:office:2")} << false;
    // The 69 bytes that crashed each start, as each file.
    const QByteArray storeReproducer = bom + "[General]\ngeometry=" + marked + "\n";
    QTest::newRow("byte order marks, the store's reproducer")
        << kVlans << kSettingIni << storeReproducer
        << QStringList{QStringLiteral("poe=5"), QStringLiteral("slave=3"), QStringLiteral("bundle=250"), allVlans}
        << false;
    QTest::newRow("byte order marks, the reproducer as setting.ini")
        << kVlans << QByteArray(bom + "[FileTransfer]\nBundleSize=" + marked + "\n") << kStore
        << QStringList{QStringLiteral("poe=12"), allVlans} << false;
    QTest::newRow("byte order marks, the reproducer as vlan_setting.ini")
        << QByteArray(bom + "[VLAN_LIST]\nVLAN2=" + marked + "\n") << kSettingIni << kStore
        << QStringList{QStringLiteral("vlans=1:default:1"), QStringLiteral("bundle=250"), QStringLiteral("poe=12")}
        << false;
    QFile crash(QFINDTESTDATA("fuzz/vlan_corpus/variant_value_crash.ini"));
    QVERIFY(crash.open(QIODevice::ReadOnly));
    const QByteArray fuzzed = crash.readAll();
    QTest::newRow("fuzzer's input as vlan_setting.ini")
        << fuzzed << kSettingIni << kStore
        << QStringList{QStringLiteral("vlans=1:default:1 104:V4:4 12:\"quot\x17" "d\":6 13:spaced:7"),
                       QStringLiteral("bundle=250")}
        << false;
    QTest::newRow("fuzzer's input as setting.ini") << kVlans << fuzzed << kStore
                                                   << QStringList{QStringLiteral("bundle=100"), allVlans} << false;
    QTest::newRow("fuzzer's input as the store") << kVlans << kSettingIni << fuzzed
                                                 << QStringList{QStringLiteral("bundle=250"), allVlans} << true;
}

void TestAppIniStreamed::startReadsAroundStreamedValues()
{
    QFETCH(QByteArray, vlanFile);
    QFETCH(QByteArray, settingIni);
    QFETCH(QByteArray, store);
    QFETCH(QStringList, read);
    QFETCH(bool, storeMended);

    QTemporaryDir home;
    QTemporaryDir data;
    QVERIFY(home.isValid() && data.isValid());
    // The store where the child's QSettings looks: the same place under its own home.
    const QString storePath = ChildStorePath(home.path());
    QVERIFY(ToFile(storePath, store));
    QVERIFY(ToFile(data.filePath(QStringLiteral("vlan_setting.ini")), vlanFile));
    QVERIFY(ToFile(data.filePath(QStringLiteral("setting.ini")), settingIni));

    QStringList lines;
    QString failure;
    if (!RunChild(home.path(), data.path(), {}, &lines, &failure))
        QFAIL(qPrintable(failure));
    const QString missing = Missing(read, lines);
    if (!missing.isEmpty())
        QFAIL(qPrintable(missing));
    // The data folder's files are only read; the store is kept as it was before mending.
    QCOMPARE(FromFile(data.filePath(QStringLiteral("vlan_setting.ini"))), vlanFile);
    QCOMPARE(FromFile(data.filePath(QStringLiteral("setting.ini"))), settingIni);
    QCOMPARE(QFile::exists(storePath + QStringLiteral(".bad")), storeMended);
    if (storeMended)
        QCOMPARE(FromFile(storePath + QStringLiteral(".bad")), store);
}

// What the window never writes in place of its store: set aside as ".bad", never
// opened or read whole, and the window starts from its defaults (and writes them at
// its end). One that can be neither mended nor set aside (its folder immutable, or an
// older ".bad" that is a folder no rename or save replaces, which holds as root too)
// is not written: the file as it was, and the window uses what it could read of it
// (the defaults when that was nothing).
void TestAppIniStreamed::startSetsAsideAStoreThatIsNoStore_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("hindrance");
    QTest::addColumn<QString>("keptAs");
    QTest::addColumn<QString>("storeAfter");
    QTest::addColumn<bool>("readWhatItCould");

    const QByteArray garbled = "[General]\nsplitter1=" + kGarbled + "\n[BasicConfigInfo]\nMoniTimeStopPoe=12\n";
    QTest::newRow("FIFO") << "fifo" << QByteArray() << "" << "fifo" << "written" << false;
    QTest::newRow("sparse, 1.9 GB") << "sparse 1900000000" << QByteArray() << "" << "file" << "written" << false;
    QTest::newRow("one byte over the largest read")
        << QStringLiteral("over %1").arg(kMaxWindowSettingsReadBytes + 1) << QByteArray() << "" << "file" << "written"
        << false;
    QTest::newRow("garbled value, the folder immutable") << "text" << garbled << "immutable" << "none" << "as it was"
                                                         << true;
    QTest::newRow("garbled value, an older .bad a folder") << "text" << garbled << "bad folder" << "folder"
                                                          << "as it was" << true;
    QTest::newRow("FIFO, an older .bad a folder") << "fifo" << QByteArray() << "bad folder" << "folder" << "fifo"
                                                  << false;
    QTest::newRow("a folder in its place") << "folder" << QByteArray() << "" << "none" << "folder" << false;
}

void TestAppIniStreamed::startSetsAsideAStoreThatIsNoStore()
{
    QFETCH(QString, what);
    QFETCH(QByteArray, text);
    QFETCH(QString, hindrance);
    QFETCH(QString, keptAs);
    QFETCH(QString, storeAfter);
    QFETCH(bool, readWhatItCould);

    QTemporaryDir home;
    QTemporaryDir data;
    QVERIFY(home.isValid() && data.isValid());
    const QString storePath = ChildStorePath(home.path());
    const QString folder = QFileInfo(storePath).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(ToFile(data.filePath(QStringLiteral("vlan_setting.ini")), kVlans));
    QVERIFY(ToFile(data.filePath(QStringLiteral("setting.ini")), kSettingIni));
    if (what == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(storePath).constData(), 0600), 0);
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(storePath + QStringLiteral("/inside")));
    } else if (what.startsWith(QLatin1String("sparse "))) {
        QFile file(storePath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(what.mid(7).toLongLong()));
    } else if (what.startsWith(QLatin1String("over "))) {
        // A store the window could have written, and comment lines past the bound.
        QByteArray bytes = kStore;
        while (bytes.size() < what.mid(5).toInt())
            bytes += "; " + QByteArray(61, 'x') + "\n";
        QVERIFY(ToFile(storePath, bytes.left(what.mid(5).toInt())));
    } else {
        QVERIFY(ToFile(storePath, text));
    }
    const QByteArray before = FileKindAt(storePath) == QLatin1String("file") ? FromFile(storePath) : QByteArray();
    StImmutableFolder immutable;
    if (hindrance == QLatin1String("bad folder")) {
        // Every name a copy may take.
        QVERIFY(QDir().mkpath(storePath + QStringLiteral(".bad/inside")));
        for (int n = 2; n <= kQvzMaxBadCopies; ++n)
            QVERIFY(QDir().mkdir(storePath + QStringLiteral(".bad.%1").arg(n)));
    }
    if (hindrance == QLatin1String("immutable")) {
        if (!SetImmutable(folder, true))
            QSKIP("this file system cannot make a folder immutable; the row of an older .bad folder holds the case");
        immutable.folder = folder;
    }

    QStringList lines;
    QString failure;
    const bool ended = RunChild(home.path(), data.path(), {}, &lines, &failure);
    if (immutable.folder.isEmpty() == false) {
        QVERIFY(SetImmutable(folder, false));
        immutable.folder.clear();
    }
    if (!ended) {
        // A child blocked on the FIFO was killed; nothing else waits on it.
        QFAIL(qPrintable(failure));
    }
    // The defaults, or what could be read, and the data folder read as ever.
    const QString missing = Missing({readWhatItCould ? QStringLiteral("poe=12") : QStringLiteral("poe=5"),
                                     QStringLiteral("slave=3"), QStringLiteral("netif="),
                                     QStringLiteral("bundle=250")},
                                    lines);
    if (!missing.isEmpty())
        QFAIL(qPrintable(missing));
    QCOMPARE(FileKindAt(storePath + QStringLiteral(".bad")), keptAs);
    if (keptAs == QLatin1String("file") && what.startsWith(QLatin1String("sparse ")))
        QCOMPARE(QFileInfo(storePath + QStringLiteral(".bad")).size(), what.mid(7).toLongLong());
    if (storeAfter == QLatin1String("written")) {
        // The defaults written at the window's end, to a store of its own.
        QCOMPARE(FileKindAt(storePath), QStringLiteral("file"));
        QSettings store(storePath, QvzIniFormat());
        QCOMPARE(store.value(QStringLiteral("BasicConfigInfo/MoniTimeStopPoe")).toInt(), 5);
    } else if (storeAfter == QLatin1String("as it was")) {
        QCOMPARE(FileKindAt(storePath), QStringLiteral("file"));
        QCOMPARE(FromFile(storePath), before);
    } else {
        QCOMPARE(FileKindAt(storePath), storeAfter);
    }
}

// The files QSettings of "Korvane" and the application would read for each key the
// store lacks: "Korvane.conf" beside the store's folder and both files under each
// folder of XDG_CONFIG_DIRS (the child's own, so the test touches nothing else). The
// window reads its own store only: a garbled one of them crashes nothing, and a clean
// one gives nothing, not even a key the store lacks.
void TestAppIniStreamed::fallbackFilesAreNeverRead_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QByteArray>("fallback");
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QStringList>("read");

    const QByteArray garbled = "[General]\nNetworkIF=" + kGarbled + "\n[BasicConfigInfo]\nMoniTimeIntSlave="
        + kGarbled + "\n";
    const QByteArray clean = "[General]\nNetworkIF=@ByteArray(\\x1\\x2\\x3\\x4\\x5\\x6)\n"
                             "[BasicConfigInfo]\nMoniTimeIntSlave=7\nMoniTimeStopPoe=40\n";
    const QStringList fromStore{QStringLiteral("poe=12"), QStringLiteral("slave=3"), QStringLiteral("netif="),
                                QStringLiteral("geometry=01d9d0cb")};
    const QStringList defaults{QStringLiteral("poe=5"), QStringLiteral("slave=3"), QStringLiteral("netif=")};
    const char *places[] = {"user Korvane.conf", "system Korvane/Meshlook.conf", "system Korvane.conf",
                            "second system folder, Korvane.conf"};
    for (const char *place : places) {
        QTest::addRow("garbled, %s", place) << place << garbled << kStore << fromStore;
        QTest::addRow("garbled, %s, no store", place) << place << garbled << QByteArray("<none>") << defaults;
        QTest::addRow("clean, %s", place) << place << clean << kStore << fromStore;
    }
}

void TestAppIniStreamed::fallbackFilesAreNeverRead()
{
    QFETCH(QString, where);
    QFETCH(QByteArray, fallback);
    QFETCH(QByteArray, store);
    QFETCH(QStringList, read);

    QTemporaryDir home;
    QTemporaryDir data;
    QTemporaryDir system;
    QVERIFY(home.isValid() && data.isValid() && system.isValid());
    const QString storePath = ChildStorePath(home.path());
    QVERIFY(QDir().mkpath(QFileInfo(storePath).absolutePath()));
    if (store != "<none>")
        QVERIFY(ToFile(storePath, store));
    QVERIFY(ToFile(data.filePath(QStringLiteral("vlan_setting.ini")), kVlans));
    QVERIFY(ToFile(data.filePath(QStringLiteral("setting.ini")), kSettingIni));
    const QString storeName = QFileInfo(storePath).fileName();
    const QString first = system.filePath(QStringLiteral("first"));
    const QString second = system.filePath(QStringLiteral("second"));
    QString fallbackPath;
    if (where == QLatin1String("user Korvane.conf"))
        fallbackPath = QFileInfo(storePath).absolutePath() + QStringLiteral("/../Korvane.conf");
    else if (where == QLatin1String("system Korvane/Meshlook.conf"))
        fallbackPath = first + QStringLiteral("/Korvane/") + storeName;
    else if (where == QLatin1String("system Korvane.conf"))
        fallbackPath = first + QStringLiteral("/Korvane.conf");
    else
        fallbackPath = second + QStringLiteral("/Korvane.conf");
    QVERIFY(ToFile(fallbackPath, fallback));

    QStringList lines;
    QString failure;
    if (!RunChild(home.path(), data.path(),
                  {{QStringLiteral("XDG_CONFIG_DIRS"), first + QLatin1Char(':') + second}}, &lines, &failure))
        QFAIL(qPrintable(failure));
    const QString missing = Missing(read, lines);
    if (!missing.isEmpty())
        QFAIL(qPrintable(missing));
    // Not ours: neither mended nor kept, left byte for byte.
    QCOMPARE(FromFile(fallbackPath), fallback);
    QVERIFY(!QFile::exists(fallbackPath + QStringLiteral(".bad")));
    QVERIFY(!QFile::exists(storePath + QStringLiteral(".bad")));
}

// A store of exactly the bound is the window's own and read as it is; one past it is
// read too, kept whole as ".bad" and saved within the bound; one past the largest read
// is none.
void TestAppIniStreamed::storeAtItsBoundIsKept_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("keptAsBad");
    QTest::newRow("exactly the bound") << qint64(kMaxWindowSettingsFileBytes) << true << false;
    QTest::newRow("one byte past it") << qint64(kMaxWindowSettingsFileBytes + 1) << true << true;
    QTest::newRow("one byte past the largest read") << qint64(kMaxWindowSettingsReadBytes + 1) << false << true;
}

void TestAppIniStreamed::storeAtItsBoundIsKept()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QFETCH(bool, keptAsBad);
    QTemporaryDir home;
    QTemporaryDir data;
    QVERIFY(home.isValid() && data.isValid());
    const QString storePath = ChildStorePath(home.path());
    // The window's values, and comment lines a person may add, up to the size.
    QByteArray bytes = kStore;
    while (bytes.size() < size)
        bytes += "; " + QByteArray(61, 'x') + "\n";
    bytes.truncate(int(size));
    bytes[bytes.size() - 1] = '\n';
    QVERIFY(ToFile(storePath, bytes));
    QVERIFY(ToFile(data.filePath(QStringLiteral("vlan_setting.ini")), kVlans));
    QVERIFY(ToFile(data.filePath(QStringLiteral("setting.ini")), kSettingIni));

    QStringList lines;
    QString failure;
    if (!RunChild(home.path(), data.path(), {}, &lines, &failure))
        QFAIL(qPrintable(failure));
    const QString missing = Missing({read ? QStringLiteral("poe=12") : QStringLiteral("poe=5")}, lines);
    if (!missing.isEmpty())
        QFAIL(qPrintable(missing));
    QCOMPARE(QFile::exists(storePath + QStringLiteral(".bad")), keptAsBad);
    if (keptAsBad)
        QCOMPARE(FromFile(storePath + QStringLiteral(".bad")), bytes);
    QVERIFY(QFileInfo(storePath).size() <= kMaxWindowSettingsFileBytes);
}

// The names created in `folder` while it was watched, as inotify reported them.
struct StCreatedNames {
    int fd = -1;
    QHash<int, QString> folders;
    ~StCreatedNames()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool Watch(const QString &folder)
    {
        if (fd < 0)
            fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const int wd = fd < 0 ? -1
                              : ::inotify_add_watch(fd, QFile::encodeName(folder).constData(),
                                                    IN_CREATE | IN_MOVED_TO);
        if (wd < 0)
            return false;
        folders.insert(wd, folder);
        return true;
    }
    QStringList Names()
    {
        QStringList names;
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0)
                    names << folders.value(event->wd) + QLatin1Char('/') + QFile::decodeName(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }
};

// The settings files are read and written whole by the program alone (a single
// instance): no lock file is taken beside them, and whatever stands at "<file>.lock"
// (left by a kill, by another user, another host, or no lock file at all) is neither
// opened, waited for, moved nor removed. The start reads the user's values, the
// window's end writes the store and the first start writes "setting.ini", and nothing
// named "*.lock" is ever made beside them.
void TestAppIniStreamed::lockFileIsNeitherTakenNorChecked_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("what");
    for (const char *file : {"store", "setting.ini"}) {
        QTest::addRow("%s, no lock file", file) << file << "none";
        QTest::addRow("%s, link to nothing", file) << file << "dangling";
        QTest::addRow("%s, empty (a kill during a save)", file) << file << "empty";
        QTest::addRow("%s, another host's lock", file) << file << "host";
        QTest::addRow("%s, a live lock of another user", file) << file << "owner";
        QTest::addRow("%s, FIFO", file) << file << "fifo";
        QTest::addRow("%s, sparse 64 MiB", file) << file << "sparse 67108864";
        QTest::addRow("%s, folder", file) << file << "folder";
    }
}

void TestAppIniStreamed::lockFileIsNeitherTakenNorChecked()
{
    QFETCH(QString, file);
    QFETCH(QString, what);
    QTemporaryDir home;
    QTemporaryDir data;
    QVERIFY(home.isValid() && data.isValid());
    const QString storePath = ChildStorePath(home.path());
    QVERIFY(ToFile(storePath, kStore));
    QVERIFY(ToFile(data.filePath(QStringLiteral("vlan_setting.ini")), kVlans));
    const bool store = file == QLatin1String("store");
    const QString settingIni = data.filePath(QStringLiteral("setting.ini"));
    // "setting.ini" is written only when there is none.
    if (store)
        QVERIFY(ToFile(settingIni, kSettingIni));
    const QString lock = (store ? storePath : settingIni) + QStringLiteral(".lock");
    const QByteArray name = QFile::encodeName(lock);
    if (what == QLatin1String("dangling")) {
        QCOMPARE(::symlink("/nonexistent/meshlook-lock", name.constData()), 0);
    } else if (what == QLatin1String("empty")) {
        QVERIFY(ToFile(lock, QByteArray()));
    } else if (what == QLatin1String("host")) {
        QVERIFY(ToFile(lock, "4242\nMeshlook\nanother-host.example\n"));
    } else if (what == QLatin1String("owner")) {
        // Held by a process that lives (init), owned by nobody and readable by no one else.
        QVERIFY(ToFile(lock, "1\nMeshlook\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
        if (::chown(name.constData(), 65534, 65534) != 0)
            QSKIP("a file of another user can be made only by root");
        QCOMPARE(::chmod(name.constData(), 0600), 0);
    } else if (what == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(lock + QStringLiteral("/inside")));
    } else if (what.startsWith(QLatin1String("sparse "))) {
        QFile sparse(lock);
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(what.mid(7).toLongLong()));
    }
    const QString kind = FileKindAt(lock);
    struct stat before {};
    const bool there = ::lstat(name.constData(), &before) == 0;

    StCreatedNames created;
    QVERIFY(created.Watch(QFileInfo(storePath).absolutePath()) && created.Watch(data.path()));
    QStringList lines;
    QString failure;
    if (!RunChild(home.path(), data.path(), {}, &lines, &failure))
        QFAIL(qPrintable(failure));
    const QString missing = Missing({QStringLiteral("poe=12"),
                                     store ? QStringLiteral("bundle=250") : QStringLiteral("bundle=100")},
                                    lines);
    if (!missing.isEmpty())
        QFAIL(qPrintable(missing));

    // What stood there stands there still, the very same entry, untouched.
    QCOMPARE(FileKindAt(lock), kind);
    QCOMPARE(FileKindAt(lock + QStringLiteral(".bad")), QStringLiteral("none"));
    if (there) {
        struct stat after {};
        QCOMPARE(::lstat(name.constData(), &after), 0);
        QCOMPARE(quint64(after.st_ino), quint64(before.st_ino));
        QCOMPARE(qint64(after.st_size), qint64(before.st_size));
        QCOMPARE(qint64(after.st_mtim.tv_sec), qint64(before.st_mtim.tv_sec));
        QCOMPARE(qint64(after.st_mtim.tv_nsec), qint64(before.st_mtim.tv_nsec));
    }
    const QStringList names = created.Names();
    for (const QString &made : names)
        QVERIFY2(!made.endsWith(QLatin1String(".lock")), qPrintable(QStringLiteral("a lock file was made: ") + made));

    if (store) {
        // The window's end wrote the store.
        const QByteArray written = FromFile(storePath);
        QVERIFY2(written.contains("splitter1="), written.constData());
        QVERIFY2(written.contains("MoniTimeStopPoe=12"), written.constData());
    } else {
        QCOMPARE(FromFile(settingIni), QByteArray("[FileTransfer]\nBundleSize=100\n"));
    }
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], kChildArgument) == 0) {
        if (!VariantStreamTrap::Arm())
            return 70;
        QApplication app(argc, argv);
        return StartInChild(QFile::decodeName(argv[2]));
    }
    QApplication app(argc, argv);
    TestAppIniStreamed test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_ini_streamed.moc"
