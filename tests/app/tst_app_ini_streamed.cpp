// The window's INI files at start holding values Qt's INI reader would stream into
// objects ("@Variant(...)", however spelled): "vlan_setting.ini" and "setting.ini" of
// the data folder, read with that line left out, and the window's own store, kept as
// ".bad" and mended before its first read. A garbled such value crashes the reader, so
// each start runs in a child process of this binary: a crash is a failed row.

#include "app/CWindowSettings.h"
#include "views/QvzUserDialogs.h"

#include "support/OwnTestHome.h"

#include <QApplication>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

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

// The window's reads at start, with what they found printed one per line.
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
    {
        QSettings store(QStringLiteral("Korvane"), QCoreApplication::applicationName());
        const QByteArray geometry = store.value(QStringLiteral("geometry")).toByteArray();
        out << QStringLiteral("geometry=%1").arg(QString::fromLatin1(geometry.toHex()));
    }
    out << QStringLiteral("bundle=%1").arg(settings.GetSettingIniData(INI_KEY_FILETRANSFER_BUNDLESIZE));
    QStringList vlans;
    for (const vlanData_t &v : settings.VlanList())
        vlans << QStringLiteral("%1:%2:%3").arg(v.vlanId).arg(v.vlanName).arg(v.registNum);
    out << QStringLiteral("vlans=%1").arg(vlans.join(QLatin1Char(' ')));
    std::fputs(out.join(QLatin1Char('\n')).toUtf8().append('\n').constData(), stdout);
    return 0;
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
    const QString storePath =
        home.path() + QLatin1Char('/') + QDir::home().relativeFilePath(WindowSettingsStorePath());
    QVERIFY(ToFile(storePath, store));
    QVERIFY(ToFile(data.filePath(QStringLiteral("vlan_setting.ini")), vlanFile));
    QVERIFY(ToFile(data.filePath(QStringLiteral("setting.ini")), settingIni));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("MESHLOOK_TEST_HOME"), home.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChildArgument), data.path()});
    QVERIFY(child.waitForStarted(30000));
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &expected : read) {
        if (!lines.contains(expected))
            QFAIL(qPrintable(
                QStringLiteral("not read: %1; read: %2").arg(expected, lines.join(QStringLiteral(" | ")))));
    }
    // The data folder's files are only read; the store is kept as it was before mending.
    QCOMPARE(FromFile(data.filePath(QStringLiteral("vlan_setting.ini"))), vlanFile);
    QCOMPARE(FromFile(data.filePath(QStringLiteral("setting.ini"))), settingIni);
    QCOMPARE(QFile::exists(storePath + QStringLiteral(".bad")), storeMended);
    if (storeMended)
        QCOMPARE(FromFile(storePath + QStringLiteral(".bad")), store);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], kChildArgument) == 0) {
        QApplication app(argc, argv);
        return StartInChild(QFile::decodeName(argv[2]));
    }
    QApplication app(argc, argv);
    TestAppIniStreamed test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_ini_streamed.moc"
