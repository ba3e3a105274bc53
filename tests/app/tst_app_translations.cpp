// The texts loaded at start for the system's language: our English file where the
// system does not speak Japanese; Qt's own Japanese texts (standard buttons, print
// dialogs) where it does, so a Japanese window shows no English "Cancel".

#include "app/QvzTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

class TestAppTranslations : public QObject
{
    Q_OBJECT

private slots:
    void loadedForTheSystemLanguage_data();
    void loadedForTheSystemLanguage();
    void everyTextHasItsEnglish();
};

namespace {

// One text as the code asks for it: context, source text, disambiguation.
using TextKey = std::tuple<QString, QString, QString>;

struct TsEntry {
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty when finished
};

std::map<TextKey, TsEntry> ReadTs(const QString &path)
{
    std::map<TextKey, TsEntry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    QString comment;
    TsEntry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("context")) {
                context.clear();
            } else if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("message")) {
                source.clear();
                comment.clear();
                entry = TsEntry();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("comment")) {
                comment = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                entry.type = xml.attributes().value(QLatin1String("type")).toString();
                entry.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            entries[TextKey(context, source, comment)] = entry;
        }
    }
    if (xml.hasError())
        qWarning().noquote() << path << xml.errorString();
    return entries;
}

// lupdate over the given paths into a new .ts file; its warnings are returned.
bool RunLupdate(const QStringList &paths, const QStringList &extra, const QString &ts, QString *warnings)
{
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(MESHLOOK_SOURCE_DIR));
    lupdate.start(QStringLiteral(MESHLOOK_LUPDATE),
                  QStringList{QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-I"),
                              QStringLiteral(MESHLOOK_SOURCE_DIR)}
                          + extra + paths + QStringList{QStringLiteral("-ts"), ts});
    if (!lupdate.waitForFinished(120000) || lupdate.exitStatus() != QProcess::NormalExit || lupdate.exitCode() != 0) {
        qWarning().noquote() << lupdate.readAllStandardError();
        return false;
    }
    *warnings += QString::fromUtf8(lupdate.readAllStandardError());
    return true;
}

// Calls lupdate cannot read as they stand: a helper that hands its text to
// translate() in a fixed context, or a context held in a variable. Each file is
// read once more as a copy with the call spelled as QT_TRANSLATE_NOOP in its real
// context. The file must still hold what picks that context, so a helper that
// moves or changes its context shows here.
struct HiddenCall {
    const char *file;
    const char *pattern; // a call, followed by a string literal
    const char *context;
    const char *picksContext;
};

const HiddenCall kHiddenCalls[] = {
    {"tools/CWholeMap.cpp", R"(\bTrForm\()", "CWholeMapUi", R"(kContext[] = "CWholeMapUi")"},
    {"tools/BaseSettingDialog.cpp", R"(\bTr\()", "BaseSettingDialog", R"(translate("BaseSettingDialog", text))"},
    {"tools/CSSysNameSettingDialog.cpp", R"(\bTr\()", "SysNameSettingDialog",
     R"(translate("SysNameSettingDialog", text))"},
    {"tools/PingSendDialog.cpp", R"(\bTr\()", "PingSendDialog", R"(kContext = "PingSendDialog")"},
    {"tools/LegalDialog.cpp", R"(\bQCoreApplication::translate\(context,\s*)", "LegalDialog",
     R"(context[] = "LegalDialog")"},
    {"tools/CWholeMapVlanIdUpdateMessageDialog.cpp", R"(\bQCoreApplication::translate\(context,\s*)",
     "WholeMapVlanIdUpdateMessageDialog", R"(context[] = "WholeMapVlanIdUpdateMessageDialog")"},
    {"tools/SnapshotSaveDialog.cpp", R"(\bQCoreApplication::translate\(context,\s*)", "SnapshotSaveDialog",
     R"(context[] = "SnapshotSaveDialog")"},
    {"switchsettings/CJXQ4700SettingDisplay.cpp", R"(\btr_\()", "JXQ4700SettingDisplayUi",
     R"(translate("JXQ4700SettingDisplayUi", text))"},
    {"switchsettings/CJXQ4700SettingCommon.cpp", R"(\bSETTING_TEXT\()", "CJXQ4700SettingCommon",
     R"(SETTING_TEXT(text) QT_TRANSLATE_NOOP("CJXQ4700SettingCommon", text))"},
    // The result CSV's save dialog asks in the context of the dialog that runs it,
    // "QWidget" without one.
    {"agents/ExecutionResultLog.cpp", R"(\bQT_TRANSLATE_NOOP\("SlavesOperateDialog",\s*)", "SlavesFwupDialog",
     R"(dialog ? dialog->metaObject()->className() : "QWidget")"},
    {"agents/ExecutionResultLog.cpp", R"(\bQT_TRANSLATE_NOOP\("SlavesOperateDialog",\s*)", "SlavesConfigApplyDialog",
     R"(dialog ? dialog->metaObject()->className() : "QWidget")"},
    {"agents/ExecutionResultLog.cpp", R"(\bQT_TRANSLATE_NOOP\("SlavesOperateDialog",\s*)", "QWidget",
     R"(dialog ? dialog->metaObject()->className() : "QWidget")"},
};

} // namespace

void TestAppTranslations::loadedForTheSystemLanguage_data()
{
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("platform");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("close");

    QTest::newRow("Japanese: Qt's Japanese texts") << QLocale(QLocale::Japanese, QLocale::Japan) << false << true
                                                  << QStringLiteral("キャンセル") << QStringLiteral("閉じる");
    QTest::newRow("English: our English file") << QLocale(QLocale::English, QLocale::UnitedStates) << true << false
                                               << QStringLiteral("Cancel") << QStringLiteral("Close");
    QTest::newRow("German: English too") << QLocale(QLocale::German, QLocale::Germany) << true << false
                                         << QStringLiteral("Cancel") << QStringLiteral("Close");
}

void TestAppTranslations::loadedForTheSystemLanguage()
{
    QFETCH(QLocale, system);
    QFETCH(bool, own);
    QFETCH(bool, platform);
    QFETCH(QString, cancel);
    QFETCH(QString, close);

    const QString english = qEnvironmentVariable("MESHLOOK_BIN_DIR") + QStringLiteral("/Meshlook_en");
    {
        CQvzTranslations translations;
        translations.Install(*QCoreApplication::instance(), system, english);
        QCOMPARE(translations.OwnLoaded(), own);
        QVERIFY2(translations.PlatformLoaded() == platform, qPrintable(CQvzTranslations::PlatformFolder()));

        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
        QCOMPARE(box.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')), close);
    }
    // Gone with the object: the next row starts from the source texts.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

// Every text the code asks for, as lupdate finds it in the sources (into a file of
// its own: the committed translation is never rewritten), has a finished English
// text in the translation file.
void TestAppTranslations::everyTextHasItsEnglish()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir sources(QStringLiteral(MESHLOOK_SOURCE_DIR));
    QString warnings;
    const QString found = dir.filePath(QStringLiteral("found.ts"));
    QVERIFY(RunLupdate(QStringLiteral(MESHLOOK_LUPDATE_DIRS).split(QLatin1Char(',')), {}, found, &warnings));
    std::map<TextKey, TsEntry> asked = ReadTs(found);
    QVERIFY2(asked.size() > 500, qPrintable(found));

    // A form class "Ui_X" written by hand keeps uic's habit: its tr() is a helper
    // that translates in the context "X". Any other class without Q_OBJECT would
    // translate in its base class's context, which lupdate cannot tell.
    const QRegularExpression noMacro(QStringLiteral("Class '([A-Za-z0-9_:]+)' lacks Q_OBJECT macro"));
    std::set<QString> formClasses;
    for (auto it = noMacro.globalMatch(warnings); it.hasNext();) {
        const QString cls = it.next().captured(1);
        QVERIFY2(cls.startsWith(QLatin1String("Ui_")), qPrintable(cls + QLatin1String(": tr() without Q_OBJECT")));
        formClasses.insert(cls);
    }
    std::map<TextKey, TsEntry> resolved;
    for (const auto &[key, entry] : asked) {
        const QString &context = std::get<0>(key);
        resolved[formClasses.count(context) ? TextKey(context.mid(3), std::get<1>(key), std::get<2>(key)) : key] = entry;
    }

    int copy = 0;
    for (const HiddenCall &call : kHiddenCalls) {
        QFile file(sources.filePath(QString::fromLatin1(call.file)));
        QVERIFY2(file.open(QIODevice::ReadOnly), call.file);
        QString text = QString::fromUtf8(file.readAll());
        const QString context = QString::fromLatin1(call.context);
        QVERIFY2(text.contains(QString::fromLatin1(call.picksContext)), call.file);
        const QRegularExpression pattern(QString::fromLatin1(call.pattern) + QStringLiteral("(?=\\s*\")"));
        const int before = text.size();
        text.replace(pattern, QStringLiteral("QT_TRANSLATE_NOOP(\"%1\", ").arg(context));
        QVERIFY2(text.size() != before, call.file);
        const QFileInfo original(file.fileName());
        const QString copyPath = dir.filePath(QStringLiteral("%1_%2").arg(++copy).arg(original.fileName()));
        QFile out(copyPath);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) > 0);
        out.close();
        const QString ts = dir.filePath(QStringLiteral("hidden_%1.ts").arg(copy));
        QVERIFY(RunLupdate({copyPath}, {QStringLiteral("-I"), original.absolutePath()}, ts, &warnings));
        for (const auto &[key, entry] : ReadTs(ts)) {
            if (std::get<0>(key) == context)
                resolved[key] = entry;
        }
    }

    const std::map<TextKey, TsEntry> english = ReadTs(QStringLiteral(MESHLOOK_SOURCE_DIR "/app/translations/Meshlook_en.ts"));
    QStringList missing;
    for (const auto &[key, unused] : resolved) {
        // A text of plain ASCII (units, protocol words, format strings) reads the
        // same in English: it needs no entry.
        const QString &source = std::get<1>(key);
        if (std::all_of(source.cbegin(), source.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            continue;
        const auto it = english.find(key);
        if (it == english.end() || it->second.translation.isEmpty() || !it->second.type.isEmpty())
            missing << std::get<0>(key) + QLatin1String(": ") + std::get<1>(key);
    }
    for (const QString &text : qAsConst(missing))
        qWarning().noquote() << "without English:" << text;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 texts without English").arg(missing.size())));
}

QTEST_MAIN(TestAppTranslations)
#include "tst_app_translations.moc"
