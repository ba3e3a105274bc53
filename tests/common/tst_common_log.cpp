#include <QtTest>

#include "common/QvzLog.h"
#include "support/Latin1Locale.h"

#include <QDirIterator>
#include <QRegularExpression>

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
