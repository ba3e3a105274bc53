/*
 * Builds a fixed-size form that lets the user choose between the default access URL and a typed
 * one, and stores the choice through the registry. The constructor reads the device's label record
 * and lets the presence of a URL there decide the starting choice. From then on both radio buttons
 * go through Choose, which keeps the pair and the text field in step. OK passes a null text or the
 * cleaned typed text to the registry and closes; Cancel closes without touching the record.
 */
#include "tools/CQVZAccessBrowseSetting.h"

#include "catalog/CModelLabelInfo.h"
#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "registry/CModelInfo.h"
#include "views/QvzLabelSaveBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

namespace {

const char *const kButtonStyle = "QPushButton { color: white; background-color: rgb(0, 0, 127); "
                                 "border-style: outset; border-width: 2px; border-radius: 5px; "
                                 "border-color: beige; min-width: 4em; min-height: 2em; }";

} // namespace

// Copies character by character and stops at the limit, so characters dropped on the way do not
// use it up: 203 typed characters with 3 line breaks among them keep their other 200. Length is
// counted in UTF-16 units, so the cut can fall inside a surrogate pair.
QString QvzSanitiseAccessUrl(const QString &typed)
{
    QString url;
    url.reserve(qMin(typed.size(), kQvzAccessUrlMaxLength));
    for (const QChar c : typed) {
        if (c.category() == QChar::Other_Control)
            continue;
        url.append(c);
        if (url.size() == kQvzAccessUrlMaxLength)
            break;
    }
    // A character outside the basic plane is never cut in half.
    if (!url.isEmpty() && QChar(url.back()).isHighSurrogate())
        url.chop(1);
    return url;
}

void Ui_AccessBrowseSettingDialog::setupUi(QDialog *dialog)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("AccessBrowseSettingDialog", text); };
    dialog->setObjectName(QStringLiteral("AccessBrowseSettingDialog"));
    dialog->setFixedSize(670, 200);
    // The fixed positions hold the form at 9-point text.
    dialog->setFont(QFont(QStringLiteral("Meiryo UI"), 9));
    QPalette palette = dialog->palette();
    // The colours go into all three groups, or the white would change when the window loses focus
    // or is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, Qt::white);
        palette.setColor(group, QPalette::Base, Qt::white);
    }
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);

    radioButton_Default = new QRadioButton(dialog);
    radioButton_Default->setObjectName(QStringLiteral("radioButton_Default"));
    radioButton_Default->setGeometry(30, 20, 601, 21);
    radioButton_AnyURL = new QRadioButton(dialog);
    radioButton_AnyURL->setObjectName(QStringLiteral("radioButton_AnyURL"));
    radioButton_AnyURL->setGeometry(30, 50, 601, 21);
    lineEdit_AnyURL = new QLineEdit(QStringLiteral("http://<IP_ADDR>/"), dialog);
    lineEdit_AnyURL->setObjectName(QStringLiteral("lineEdit_AnyURL"));
    lineEdit_AnyURL->setGeometry(50, 90, 581, 31);
    // The field holds typed and pasted text to the same limit that QvzSanitiseAccessUrl applies
    // again on OK.
    lineEdit_AnyURL->setMaxLength(kQvzAccessUrlMaxLength);
    lineEdit_AnyURL->setDragEnabled(true);
    lineEdit_AnyURL->setClearButtonEnabled(false);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    // A line of 9-point text is taller than 16 pixels here: the underscore of
    // "<IP_ADDR>", which the user must type as shown, would be cut off.
    label->setGeometry(50, 130, 581, 20);
    settingOK = new QPushButton(tr("OK"), dialog);
    settingOK->setObjectName(QStringLiteral("settingOK"));
    settingOK->setGeometry(500, 160, 65, 30);
    settingCancel = new QPushButton(tr("キャンセル"), dialog);
    settingCancel->setObjectName(QStringLiteral("settingCancel"));
    settingCancel->setGeometry(570, 160, 65, 30);
    // The style's borders and minimum height, and a longer translation, make the buttons
    // larger than their places: keep them whole and inside the dialog's bottom right.
    int right = 635;
    // Places the buttons from right to left, Cancel first. With a size hint of 90 by 40, Cancel
    // gets x = 635 - 90 = 545 and y = min(160, 200 - 6 - 40) = 154, and OK then has to end at 635
    // - 95 = 540.
    for (QPushButton *button : {settingCancel, settingOK}) {
        button->setStyleSheet(QLatin1String(kButtonStyle));
        // The style sheet must be applied before sizeHint is asked, or the hint would leave out
        // its borders and minimum sizes.
        button->ensurePolished();
        const QSize hint = button->sizeHint();
        const QSize size(qMax(65, hint.width()), qMax(30, hint.height()));
        button->setGeometry(right - size.width(), qMin(160, 200 - 6 - size.height()), size.width(), size.height());
        right -= size.width() + 5;
    }
}

QString CQVZAccessBrowseSetting::getDispString(BROWSESETTING_STRING_E id)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("CQVZAccessBrowseSetting", text); };
    switch (id) {
    case BROWSESETTING_STRING_TITLE:
        return tr("アクセス先URLの設定 - [%1]");
    case BROWSESETTING_STRING_DEFAULT_URL:
        return tr("デフォルトのURL (http://<IP_ADDR>/)");
    case BROWSESETTING_STRING_ANY_URL:
        return tr("任意のURL");
    case BROWSESETTING_STRING_NOTE:
        return tr("※ Meshlookで取得したIPアドレスを使用するには、文字列<IP_ADDR>を指定してください。");
    }
    qCDebug(lcTools, "[%s]No Regist String : %d", "getDispString", int(id));
    return QString();
}

// The starting choice is set before the signals are connected. Without a stored URL the field
// keeps the form's example text, ready to be edited once the other radio button is chosen.
CQVZAccessBrowseSetting::CQVZAccessBrowseSetting(QWidget *parent, CModelInfo *registry, const QByteArray &mac,
                                                 const QString &address)
    : QDialog(parent), m_registry(registry), m_mac(mac), m_address(address)
{
    ui.setupUi(this);
    setWindowTitle(getDispString(BROWSESETTING_STRING_TITLE).arg(QVZCMN_ConvertMACAddress4Display(m_mac)));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    ui.radioButton_Default->setText(getDispString(BROWSESETTING_STRING_DEFAULT_URL));
    ui.radioButton_AnyURL->setText(getDispString(BROWSESETTING_STRING_ANY_URL));
    ui.label->setText(getDispString(BROWSESETTING_STRING_NOTE));

    CModelLabelInfo label;
    if (m_registry)
        m_registry->GetModelLabelInfo(m_mac, label);
    const QString url = label.GetAccessBrowseURL();
    if (!url.isEmpty())
        ui.lineEdit_AnyURL->setText(url);
    Choose(!url.isEmpty());

    connect(ui.settingOK, &QPushButton::clicked, this, &CQVZAccessBrowseSetting::onSettingOkSlot);
    connect(ui.settingCancel, &QPushButton::clicked, this, &CQVZAccessBrowseSetting::onSettingCancelSlot);
    connect(ui.radioButton_Default, &QRadioButton::toggled, this, &CQVZAccessBrowseSetting::onSelectDefaultUrl);
    connect(ui.radioButton_AnyURL, &QRadioButton::toggled, this, &CQVZAccessBrowseSetting::onSelectAnyUrl);
}

// Sets both buttons and the field in one go. The blockers keep setChecked from emitting toggled,
// which would lead back into this method through the two slots.
void CQVZAccessBrowseSetting::Choose(bool any)
{
    const QSignalBlocker blockDefault(ui.radioButton_Default);
    const QSignalBlocker blockAny(ui.radioButton_AnyURL);
    ui.radioButton_Default->setChecked(!any);
    ui.radioButton_AnyURL->setChecked(any);
    ui.lineEdit_AnyURL->setEnabled(any);
}

// The flag is ignored. A click makes both buttons report, the one losing its mark first, so the
// report of the newly marked button comes last and its slot decides the final state.
void CQVZAccessBrowseSetting::onSelectDefaultUrl(bool)
{
    Choose(false);
}

void CQVZAccessBrowseSetting::onSelectAnyUrl(bool)
{
    Choose(true);
}

void CQVZAccessBrowseSetting::onSettingOkSlot()
{
    // The default is stored as a null text, not as the address shown beside the button, so the
    // constructor finds an empty URL and selects the default next time.
    const QString url =
        ui.radioButton_Default->isChecked() ? QString() : QvzSanitiseAccessUrl(ui.lineEdit_AnyURL->text());
    // The address stays chosen for this run; a file that did not take it says why, over
    // the window that opened this dialog (this one is gone by then).
    if (m_registry)
        m_registry->ChangeAccessBrowseUrl(m_mac, url, QvzLabelSaveBox(parentWidget(), windowTitle()));
    close();
}

void CQVZAccessBrowseSetting::onSettingCancelSlot()
{
    close();
}
