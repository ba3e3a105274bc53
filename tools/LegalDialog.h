#pragma once
// The legal notices: the licences of the libraries the program links and where their
// source code is had. The notice is compiled in as UTF-8 text with a line markup:
// "##* " starts a heading, "##--" a separator line, every other line is body text.

#include <QByteArray>
#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QPlainTextEdit;

class LegalDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LegalDialog(QWidget *parent = nullptr);

    // Formats the marked-up text and makes it the content of the view.
    void setLicense(const QByteArray &text);
    // The display text of a marked-up text: a heading at the left margin, a separator
    // as 80 hyphens, every body line (empty ones too) after three blanks.
    static QString FormatLicense(const QByteArray &text);
    // The compiled-in notice.
    static QByteArray LicenseText();
    // The position of the first `c` in `text` (null when there is none): 0 when found,
    // 0x10000001 when not. The whole text is searched, whatever the limit.
    static int klib_strnchr(const char *text, char c, int limit, const char **position);

    QPlainTextEdit *plainTextEdit = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
