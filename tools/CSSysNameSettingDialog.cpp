#include "tools/CSSysNameSettingDialog.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "facade/IQvzNetworkController.h"
#include "registry/CModelInfo.h"
#include "registry/CModelInfoIntake.h"
#include "views/QvzUserDialogs.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <memory>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("SysNameSettingDialog", text);
}

// The switch answers a name of at most 64 bytes and a terminating zero.
constexpr int kNameBuffer = 65;

} // namespace

// Space, "!" to ">" and "@" to "~": the printable ASCII characters but "?".
const char *const kQvzSysNamePattern = "[ !->@-~]{0,63}";

void Ui_SysNameSettingDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("SysNameSettingDialog"));
    dialog->setWindowTitle(Tr("機器設定"));
    dialog->setFixedSize(360, 180);
    // The fixed size holds the form at 9-point text.
    dialog->setFont(QFont(QStringLiteral("Meiryo UI"), 9));

    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(8, 8, 8, 8);
    groupBoxSwitchNameSet = new QGroupBox(Tr("機器名の設定"), dialog);
    groupBoxSwitchNameSet->setObjectName(QStringLiteral("groupBoxSwitchNameSet"));
    auto *group = new QVBoxLayout(groupBoxSwitchNameSet);
    radioButton_Default = new QRadioButton(Tr("デフォルトの機器名(機種名_シリアル番号)"), groupBoxSwitchNameSet);
    radioButton_Default->setObjectName(QStringLiteral("radioButton_Default"));
    radioButton_Any = new QRadioButton(Tr("任意の文字列"), groupBoxSwitchNameSet);
    radioButton_Any->setObjectName(QStringLiteral("radioButton_Any"));
    radioButton_Any->setChecked(true);
    lineEditSwitchName = new QLineEdit(groupBoxSwitchNameSet);
    lineEditSwitchName->setObjectName(QStringLiteral("lineEditSwitchName"));
    lineEditSwitchName->setMinimumSize(100, 21);
    group->addWidget(radioButton_Default);
    group->addWidget(radioButton_Any);
    auto *indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(lineEditSwitchName);
    group->addLayout(indented);
    outer->addWidget(groupBoxSwitchNameSet);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(true);
    outer->addWidget(buttonBox);
}

CSSysNameSettingDialog::CSSysNameSettingDialog(IQvzNetworkController &facade, const QByteArray &mac,
                                               CModelInfo *registry, QWidget *parent)
    : QDialog(parent), m_facade(facade), m_registry(registry), m_mac(mac)
{
    ui.setupUi(this);
    const QString label = m_registry ? m_registry->GetTreeLabel(m_mac) : QString();
    setWindowTitle(QStringLiteral("%1-[%2]").arg(Tr("機器名の設定"), label));
    ui.lineEditSwitchName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QLatin1String(kQvzSysNamePattern)), this));
    m_sysName = CurrentName();
    ui.lineEditSwitchName->setText(m_sysName);

    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &CSSysNameSettingDialog::on_okbtn_clicked);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui.radioButton_Default, &QRadioButton::toggled, this,
            &CSSysNameSettingDialog::on_radiobutton_Default_checked);
    connect(ui.radioButton_Any, &QRadioButton::toggled, this, &CSSysNameSettingDialog::on_radiobutton_Any_checked);
}

QString CSSysNameSettingDialog::CurrentName() const
{
    CModelDataInfo record;
    if (!m_registry || m_registry->GetModelDataInfo(m_mac, record) != 0)
        return QString();
    return record.GetSysName();
}

void CSSysNameSettingDialog::ApplyRadioRule()
{
    ui.lineEditSwitchName->setEnabled(!ui.radioButton_Default->isChecked());
}

void CSSysNameSettingDialog::on_radiobutton_Default_checked(bool)
{
    ApplyRadioRule();
}

void CSSysNameSettingDialog::on_radiobutton_Any_checked(bool)
{
    ApplyRadioRule();
}

void CSSysNameSettingDialog::Finish(bool succeeded)
{
    if (succeeded)
        QvzUserDialogs().ShowMessageBox(this, QMessageBox::Information, windowTitle(), Tr("機器名を設定しました。"),
                                        QMessageBox::Ok);
    else
        QvzUserDialogs().ShowMessageBox(this, QMessageBox::Warning, windowTitle(), Tr("機器名の設定に失敗しました。"),
                                        QMessageBox::Ok);
    // Closed as accepted whatever the outcome: the opener goes by GetSysName.
    done(QDialog::Accepted);
}

void CSSysNameSettingDialog::reject()
{
    // Cancel and Escape end the wait for a switch that does not answer at once: the user
    // is not held for the request's every attempt, and no further attempt goes out. The
    // first may have reached the switch already; the user is told so, and the monitor
    // shows the name the switch reports.
    const bool out = ChangeOut();
    const bool mayHaveReached = m_requests.Cancel();
    QDialog::reject();
    if (!out)
        return;
    qCWarning(lcTools, "[%s][%d] ChangeSwitchName: cancelled while the switch was asked", "reject", __LINE__);
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    if (mayHaveReached)
        QvzUserDialogs().ShowMessageBox(parentWidget(), QMessageBox::Warning, windowTitle(),
                                        Tr("機器名の変更は取り消しましたが、スイッチに届いている可能性があります。"),
                                        QMessageBox::Ok);
}

void CSSysNameSettingDialog::on_okbtn_clicked()
{
    if (ChangeOut())
        return;
    unsigned char mac[6] = {};
    if (QVZCMN_ChgMacAddrStrToChar(m_mac, mac) != 0) {
        qCWarning(lcTools, "[ERR][%s][%d] ChangeSwitchName Failed. (no switch MAC)", "on_okbtn_clicked", __LINE__);
        Finish(false);
        return;
    }
    // A null name asks the switch for its default name.
    const QString name = ui.radioButton_Any->isChecked() ? ui.lineEditSwitchName->text() : QString();
    if (name == CurrentName()) {
        Finish(true);
        return;
    }
    IQvzNetworkController *facade = &m_facade;
    const QByteArray target(reinterpret_cast<const char *>(mac), sizeof mac);
    // Written by the worker, read here once its answer has arrived.
    const auto readBack = std::make_shared<QByteArray>(kNameBuffer, '\0');
    // OK is off until the switch answers, so one OK sends once; Cancel stays on.
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_requests.Send(
        [facade, name, target, readBack] {
            const CQvzUserRequest user; // the dialog waits for it: before the monitor's polls
            const auto *raw = reinterpret_cast<const unsigned char *>(target.constData());
            quint32 result = facade->ChangeSwitchName(name, raw);
            if (result != 0) {
                qCWarning(lcTools, "[ERR][%s][%d] ChangeSwitchName Failed. (code:0x%08X)", "on_okbtn_clicked",
                          __LINE__, result);
                return result;
            }
            result = facade->GetSystemName(raw, readBack->data(), kNameBuffer);
            if (result != 0)
                qCWarning(lcTools, "[ERR][%s][%d] ChangeSwitchName Failed. (code:0x%08X)", "on_okbtn_clicked",
                          __LINE__, result);
            return result;
        },
        [this, name, readBack](quint32 result) { ChangeAnswered(name, result, *readBack); });
}

void CSSysNameSettingDialog::ChangeAnswered(const QString &name, quint32 result, const QByteArray &readBack)
{
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    if (result != 0) {
        Finish(false);
        return;
    }
    // The switch keeps its name as UTF-8, whatever this computer's locale is, cut at
    // its 64th byte: a character cut there is left out, not shown as a stray mark.
    const QString readBackName = QvzSwitchFieldText(readBack.constData(), kNameBuffer);
    if (name.isNull() || readBackName == name) {
        m_sysName = readBackName;
        emit NotifyDetailDevInfoUpdate();
        emit NotifyHistoryMessageDispRequest();
        Finish(true);
        return;
    }
    qCWarning(lcTools, "[ERR][%s][%d] ChangeSwitchName Failed.", "on_okbtn_clicked", __LINE__);
    Finish(false);
}
