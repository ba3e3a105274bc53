/*
 * Shows the compiled-in legal notice in a read-only text view with an OK button. The constructor
 * builds the widgets, loads the notice from the program's resources and hands it to setLicense,
 * which turns the line markup into plain display text before it is shown.
 */
#include "LegalDialog.h"

#include "common/QvzLog.h"
#include "common/QvzRegularFile.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cstring>

// Outside any namespace: the macro declares the resource's own initialiser.
static void InitLegalResources()
{
    Q_INIT_RESOURCE(tools_legal);
}

LegalDialog::LegalDialog(QWidget *parent) : QDialog(parent)
{
    const char context[] = "LegalDialog";
    setObjectName(QLatin1String(context));
    setWindowTitle(QCoreApplication::translate(context, "Legal"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    resize(500, 600);
    setMinimumSize(500, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    plainTextEdit = new QPlainTextEdit(this);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    plainTextEdit->setReadOnly(true);
    layout->addWidget(plainTextEdit);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(true);
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &LegalDialog::accept);
    setLicense(LicenseText());
}

QByteArray LegalDialog::LicenseText()
{
    // Has to come before the file is opened: resources that are linked in from a static library
    // are not registered until this macro has run.
    InitLegalResources();
    QFile file;
    if (!QvzOpenResource(QStringLiteral(":/tools/LegalNotice.txt"), file)) {
        qCWarning(lcTools) << "the legal notice is missing from the program";
        // The empty text is still formatted, as one empty body line, so the dialog opens with a
        // blank view.
        return QByteArray();
    }
    return file.readAll();
}

int LegalDialog::klib_strnchr(const char *text, char c, int limit, const char **position)
{
    qCDebug(lcTools, "%s %d", "klib_strnchr", limit);
    // A null text counts as not found, and the limit goes into the log line only.
    const char *found = text ? strchr(text, c) : nullptr;
    if (position)
        *position = found;
    return found ? 0 : 0x10000001;
}

QString LegalDialog::FormatLicense(const QByteArray &text)
{
    const QString separator(80, QLatin1Char('-'));
    QString display;
    // The markup is read byte-wise on a NUL-terminated copy; each line is decoded whole.
    const QByteArray terminated = text + '\0';
    const char *position = terminated.constData();
    // Each pass takes one line. "##* A\nb" becomes "A\n   b\n": the heading loses its four markup
    // bytes, and the body line gets its blanks. After a trailing newline the position stands on
    // the terminator, which gives one more, empty body line and ends the loop.
    forever {
        const char *end = nullptr;
        const bool last = klib_strnchr(position, '\n', 256, &end) != 0;
        const QByteArray line = last ? QByteArray(position) : QByteArray(position, static_cast<int>(end - position));
        if (line.startsWith("##--"))
            display += separator + QLatin1Char('\n');
        else if (line.startsWith("##* "))
            display += QString::fromUtf8(line.mid(4)) + QLatin1Char('\n');
        else
            display += QStringLiteral("   ") + QString::fromUtf8(line) + QLatin1Char('\n');
        if (last)
            break;
        position = end + 1;
    }
    return display;
}

void LegalDialog::setLicense(const QByteArray &text)
{
    plainTextEdit->setPlainText(FormatLicense(text));
}
