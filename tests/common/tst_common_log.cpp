#include <QtTest>

#include "common/QvzLog.h"
#include "support/Latin1Locale.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kJapanese = QStringLiteral("スイッチ名 テスト");

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot open>");
}

// Points fd 2 at a file for the life of the object, so the test sees the bytes
// the handler really writes to stderr.
class StderrCapture
{
public:
    explicit StderrCapture(const QString &path)
    {
        fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture()
    {
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

private:
    int m_saved = -1;
};

} // namespace

class TestCommonLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linesReachStderrAndFileAsUtf8();
    void categoryRulesSilenceOneLayer();
    void lineBreaksCannotForgeLines();
    void unwritableDebugFileIsRefused();

private:
    QTemporaryDir m_dir;
};

void TestCommonLog::init()
{
    QVERIFY(m_dir.isValid());
    QvzLog::InstallMessageHandler();
}

void TestCommonLog::cleanup()
{
    QvzLog::SetDebugFile(QString());
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(nullptr);
}

void TestCommonLog::linesReachStderrAndFileAsUtf8()
{
    Latin1Locale latin1;
    const QString file = m_dir.filePath(QStringLiteral("debug.log"));
    const QString err = m_dir.filePath(QStringLiteral("stderr.txt"));
    QVERIFY(QvzLog::SetDebugFile(file));
    {
        StderrCapture capture(err);
        qCDebug(lcLink).noquote() << kJapanese;
        qDebug().noquote() << kJapanese;
    }
    const QByteArray expected = "meshlook.protocol.link: " + kJapanese.toUtf8() + "\n" + kJapanese.toUtf8() + "\n";
    QCOMPARE(ReadFile(err), expected);
    QCOMPARE(ReadFile(file), expected);
}

void TestCommonLog::categoryRulesSilenceOneLayer()
{
    const QString file = m_dir.filePath(QStringLiteral("rules.log"));
    QVERIFY(QvzLog::SetDebugFile(file));
    QLoggingCategory::setFilterRules(QStringLiteral("meshlook.protocol.link.debug=false"));
    {
        StderrCapture capture(m_dir.filePath(QStringLiteral("ignored.txt")));
        qCDebug(lcLink) << "quiet";
        qCDebug(lcEngine) << "heard";
    }
    QCOMPARE(ReadFile(file), QByteArray("meshlook.protocol.engine: heard\n"));
}

void TestCommonLog::lineBreaksCannotForgeLines()
{
    QMessageLogContext context("f.cpp", 1, "f", "meshlook.network");
    QCOMPARE(QvzLog::FormatLine(context, QStringLiteral("name\n[ERR] forged\rline")),
             QByteArray("meshlook.network: name [ERR] forged line\n"));
}

void TestCommonLog::unwritableDebugFileIsRefused()
{
    QVERIFY(!QvzLog::SetDebugFile(m_dir.filePath(QStringLiteral("no/such/folder/debug.log"))));
    // Logging goes on to stderr alone.
    StderrCapture capture(m_dir.filePath(QStringLiteral("alone.txt")));
    qCDebug(lcFacade) << "still here";
}

QTEST_GUILESS_MAIN(TestCommonLog)
#include "tst_common_log.moc"
