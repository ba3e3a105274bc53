#include <QtTest>

#include "common/QvzLog.h"
#include "support/FileSizeLimit.h"
#include "support/Latin1Locale.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_METATYPE(const QLoggingCategory *)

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

// Points fd 2 at a pipe for the life of the object: unlike a file, it is under no
// file-size limit the test sets. Holds up to a pipe's buffer, plenty for a few lines.
class StderrPipe
{
public:
    StderrPipe()
    {
        fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        m_read = ends[0];
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
    }
    ~StderrPipe()
    {
        restore();
        if (m_read >= 0)
            close(m_read);
    }
    StderrPipe(const StderrPipe &) = delete;
    StderrPipe &operator=(const StderrPipe &) = delete;
    bool IsSet() const { return m_read >= 0; }
    // Gives fd 2 back and returns what was written meanwhile.
    QByteArray Take()
    {
        restore();
        QByteArray bytes;
        char buffer[4096];
        ssize_t n = 0;
        while (m_read >= 0 && (n = read(m_read, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<int>(n));
        return bytes;
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    int m_saved = -1;
    int m_read = -1;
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
    void debugFileCutShortStops_data();
    void debugFileCutShortStops();
    void programRuleQuietensEveryLayer_data();
    void programRuleQuietensEveryLayer();
    void productCodeLogsThroughItsLayer();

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

void TestCommonLog::debugFileCutShortStops_data()
{
    QTest::addColumn<bool>("laterRun");
    // Room comes back while the program still runs: the file stays stopped.
    QTest::newRow("room again in the same run") << false;
    // The file is closed while the disk is still full, and a later run (room again)
    // appends to it: its lines start a line of their own.
    QTest::newRow("a later run appends") << true;
}

// A disk that cuts a line short (here a file-size limit, with SIGXFSZ ignored so write()
// fails with EFBIG) leaves the debug file with whole lines only: the cut line is taken
// back and nothing is written after it while the program runs. The program goes on
// logging to stderr, which says once why the file stopped.
void TestCommonLog::debugFileCutShortStops()
{
    QFETCH(bool, laterRun);
    const QString file = m_dir.filePath(QStringLiteral("cut.log"));
    QByteArray old;
    for (int i = 0; i < 40; ++i)
        old += "meshlook.app: from an earlier run " + QByteArray::number(i) + '\n';
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    QVERIFY(QvzLog::SetDebugFile(file));
    QList<QByteArray> lines;
    QByteArray err;
    {
        StderrPipe capture;
        QVERIFY(capture.IsSet());
        {
            // Room for about two and a half lines after what the file holds.
            CFileSizeLimit limit(static_cast<rlim_t>(old.size() + 100));
            QVERIFY(limit.IsSet());
            for (int i = 0; i < 8; ++i) {
                qCDebug(lcNetwork).noquote() << QStringLiteral("line %1 of the run").arg(i) << QByteArray(20, 'x');
                lines << "meshlook.network: line " + QByteArray::number(i) + " of the run " + QByteArray(20, 'x') + '\n';
            }
            if (laterRun)
                QVERIFY(QvzLog::SetDebugFile(QString()));
        }
        if (laterRun) {
            QVERIFY(QvzLog::SetDebugFile(file));
            qCDebug(lcNetwork) << "a later run";
        } else {
            qCDebug(lcNetwork) << "room again";
        }
        err = capture.Take();
    }
    const QByteArray bytes = ReadFile(file);
    QVERIFY2(bytes.startsWith(old), bytes.constData());
    QByteArray added = bytes.mid(old.size());
    QVERIFY2(!added.contains("room again"), added.constData());
    if (laterRun) {
        const QByteArray later("meshlook.network: a later run\n");
        QVERIFY2(added.endsWith(later), added.constData());
        added.chop(later.size());
    }
    // The lines written, each whole and in order, and at most one line cut short: the
    // last, and ended with a line break where the break still fitted.
    QByteArray whole;
    int taken = 0;
    while (taken < lines.size() && added.startsWith(whole + lines.at(taken)))
        whole += lines.at(taken++);
    QVERIFY2(taken < lines.size(), "the limit cut no line");
    const QByteArray rest = added.mid(whole.size());
    const QByteArray cut = rest.endsWith('\n') ? rest.chopped(1) : rest;
    QVERIFY2(!cut.contains('\n') && lines.at(taken).startsWith(cut), added.constData());
    // A line after a cut one would run on from it.
    if (laterRun)
        QVERIFY2(rest.isEmpty() || rest.endsWith('\n'), added.constData());

    // Every line still reached stderr, and the stop was said there once, with its reason.
    for (const QByteArray &line : qAsConst(lines))
        QVERIFY2(err.contains(line), err.constData());
    QVERIFY2(err.contains(laterRun ? "meshlook.network: a later run\n" : "meshlook.network: room again\n"),
             err.constData());
    QCOMPARE(err.count("the debug log"), 1);
    QVERIFY2(err.contains("the debug log " + QFile::encodeName(file) + " stopped"), err.constData());
    QVERIFY2(err.contains(std::strerror(EFBIG)), err.constData());
}

void TestCommonLog::programRuleQuietensEveryLayer_data()
{
    QTest::addColumn<const QLoggingCategory *>("category");
    QTest::newRow("common") << &lcCommon();
    QTest::newRow("catalog") << &lcCatalog();
    QTest::newRow("codec") << &lcCodec();
    QTest::newRow("link") << &lcLink();
    QTest::newRow("engine") << &lcEngine();
    QTest::newRow("dante") << &lcDante();
    QTest::newRow("facade") << &lcFacade();
    QTest::newRow("registry") << &lcRegistry();
    QTest::newRow("network") << &lcNetwork();
    QTest::newRow("events") << &lcEvents();
    QTest::newRow("core") << &lcCore();
    QTest::newRow("views") << &lcViews();
    QTest::newRow("tools") << &lcTools();
    QTest::newRow("agents") << &lcAgents();
    QTest::newRow("switch settings") << &lcSettings();
    QTest::newRow("app") << &lcApp();
    QTest::newRow("window tracing") << &lcDebug();
}

// The rule the program starts with turns every layer's tracing off; warnings still
// pass. Qt's default category is outside it, which is why no product line may use it.
void TestCommonLog::programRuleQuietensEveryLayer()
{
    QFETCH(const QLoggingCategory *, category);
    QVERIFY(QString::fromLatin1(category->categoryName()).startsWith(QLatin1String("meshlook.")));
    QLoggingCategory::setFilterRules(QStringLiteral("meshlook.*.debug=false"));
    QVERIFY(!category->isDebugEnabled());
    QVERIFY(category->isWarningEnabled());
}

namespace {

// The name every category of a source folder starts with: "meshlook.<folder>", the
// protocol's three libraries each with a name of their own.
QString LayerCategoryPrefix(const QString &relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    if (parts.size() > 2 && parts.first() == QLatin1String("protocol"))
        return QStringLiteral("meshlook.protocol.") + parts.at(1);
    return QStringLiteral("meshlook.") + parts.first();
}

bool CategoryBelongsTo(const QString &category, const QString &relativePath)
{
    const QString prefix = LayerCategoryPrefix(relativePath);
    if (category == prefix || category.startsWith(prefix + QLatin1Char('.')))
        return true;
    // The window's step-by-step tracing is the window's own.
    return category == QLatin1String("meshlook.debug") && relativePath.startsWith(QLatin1String("app/"));
}

} // namespace

// Every line the program writes goes through its own layer's category: a plain
// qDebug(), qInfo(), qWarning() or qCritical() lands in Qt's default category, which
// no rule of the program can single out (and whose debug lines no rule turns off),
// and a line written through another layer's category is quietened or raised with
// that layer, not with its own.
void TestCommonLog::productCodeLogsThroughItsLayer()
{
    const QDir root(QStringLiteral(MESHLOOK_SOURCE_DIR));
    QVERIFY(root.exists(QStringLiteral("common/QvzLog.h")));
    const QRegularExpression plain(QStringLiteral(R"(\bq(Debug|Info|Warning|Critical)\s*\()"));
    const QRegularExpression categorised(QStringLiteral(R"(\bqC(Debug|Info|Warning|Critical)\s*\(\s*([A-Za-z_]\w*))"));
    const QRegularExpression definition(QStringLiteral(R"(\bQ_LOGGING_CATEGORY\s*\(\s*([A-Za-z_]\w*)\s*,\s*"([^"]*)\")"));
    const QRegularExpression comments(QStringLiteral(R"(//[^\n]*|/\*.*?\*/)"),
                                      QRegularExpression::DotMatchesEverythingOption);
    // Each product file without its comments (their line breaks stay, so line numbers
    // stay true), by its path below the source folder.
    QList<QPair<QString, QString>> sources;
    const QStringList layers = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &layer : layers) {
        // Tests may log as they like; the build and script folders hold no product code.
        if (layer == QLatin1String("tests") || layer.startsWith(QLatin1String("build")) || layer == QLatin1String("cmake")
            || layer == QLatin1String("scripts"))
            continue;
        QDirIterator it(root.filePath(layer), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.c"),
                                               QStringLiteral("*.cc"), QStringLiteral("*.hpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QString text = QString::fromUtf8(file.readAll());
            QString code;
            int from = 0;
            for (auto m = comments.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch comment = m.next();
                code += text.mid(from, comment.capturedStart() - from);
                code += QString(comment.captured().count(QLatin1Char('\n')), QLatin1Char('\n'));
                from = comment.capturedEnd();
            }
            code += text.mid(from);
            sources.append({root.relativeFilePath(file.fileName()), code});
        }
    }
    QVERIFY2(sources.size() > 100, qPrintable(QString::number(sources.size())));

    // The categories the program defines, by the name they are used under.
    QHash<QString, QString> categories;
    for (const auto &source : sources) {
        for (auto m = definition.globalMatch(source.second); m.hasNext();) {
            const QRegularExpressionMatch d = m.next();
            categories.insert(d.captured(1), d.captured(2));
        }
    }
    QVERIFY2(categories.value(QStringLiteral("lcCommon")) == QLatin1String("meshlook.common"),
             qPrintable(QStringList(categories.keys()).join(QLatin1Char(' '))));

    QStringList found;
    for (const auto &source : sources) {
        const QStringList lines = source.second.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            const QString where = QStringLiteral("%1:%2: %3").arg(source.first).arg(i + 1).arg(line.trimmed());
            if (plain.match(line).hasMatch())
                found << where + QStringLiteral("  (no category)");
            for (auto m = categorised.globalMatch(line); m.hasNext();) {
                const QString name = m.next().captured(2);
                const QString category = categories.value(name);
                if (category.isEmpty())
                    found << where + QStringLiteral("  (%1 is no category of the program)").arg(name);
                else if (!CategoryBelongsTo(category, source.first))
                    found << where + QStringLiteral("  (%1 is not %2's)").arg(category, LayerCategoryPrefix(source.first));
            }
        }
    }
    // QtTest cuts a long message: each line on its own.
    for (const QString &line : qAsConst(found))
        qWarning().noquote() << line;
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 lines log outside their layer's category (listed above)")
                                             .arg(found.size())));
}

QTEST_GUILESS_MAIN(TestCommonLog)
#include "tst_common_log.moc"
