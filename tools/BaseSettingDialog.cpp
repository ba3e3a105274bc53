/*
 * Builds a modal form of fixed size for monitoring intervals and counts, and lets OK through only
 * while every number is acceptable. The constructor keeps the caller's values in members and
 * registers nine line edits in m_fields, each with its default, range and a bit of m_mask. Each
 * text or check box change is judged, sets or clears its bit and switches OK. The held values
 * reach the widgets in showEvent and are replaced from them only in accept, so a cancelled dialog
 * keeps what it held. setupUi has to come first, because the table stores the pointers it creates.
 */
#include "tools/BaseSettingDialog.h"

#include "common/QvzLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Ui_BaseSettingDialog is no QObject with a tr() used here, so the context is given by hand. It
// must stay "BaseSettingDialog" for the translations to be found; a text without a translation
// comes back as written.
QString Tr(const char *text)
{
    return QCoreApplication::translate("BaseSettingDialog", text);
}

// Keys of the field table.
enum EField {
    // These are map keys and not bit positions: FieldTimeIntervalSlave is key 0 with bit 1,
    // FieldNumLossSlave is key 1 with bit 0. Take the bit from the table and never work it out as
    // 1 << key.
    FieldTimeIntervalSlave = 0,
    FieldNumLossSlave = 1,
    FieldFuncStatus = 2,
    FieldBandwidthUsage = 3,
    FieldTimeIntervalTermInfo = 4,
    FieldTimeIntervalExecution = 5,
    FieldTimeWaitResponce = 6,
    FieldNumDownDetect = 7,
    FieldTimeStopPoe = 8,
};

QLineEdit *Field(QDialog *dialog, const char *name)
{
    // The dialog is the first parent; a field placed in a group box's grid is moved to that group
    // box by the layout.
    auto *edit = new QLineEdit(dialog);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedWidth(50);
    return edit;
}

// One row: a label (or the check box in its place), the field and its unit.
void AddRow(QGridLayout *grid, QWidget *lead, QLineEdit *edit, const QString &unit)
{
    // An empty QGridLayout already counts one row, so the first call fills row 1, the second row
    // 2, and row 0 stays empty without harm.
    const int row = grid->rowCount();
    // Only a label gets a buddy. A check box in the lead place is a control of its own and keeps
    // its own focus.
    if (auto *label = qobject_cast<QLabel *>(lead))
        label->setBuddy(edit);
    grid->addWidget(lead, row, 0);
    grid->addWidget(edit, row, 1);
    // Asked after the lead was added, when a grid that belongs to a group box has already moved
    // the lead there, so the unit label starts under the same parent.
    grid->addWidget(new QLabel(unit, lead->parentWidget()), row, 2);
}

} // namespace

// Works in four steps that depend on each other: create the widgets, lay them out, chain the tab
// order, connect the two buttons. It sets no numbers, validators or combo box entries; the
// dialog's constructor and showEvent add those.
void Ui_BaseSettingDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("BaseSettingDialog"));
    dialog->setWindowTitle(Tr("基本設定"));
    // The fixed size holds the form at 9-point text.
    dialog->setFont(QFont(QStringLiteral("Meiryo UI"), 9));
    dialog->setModal(true);

    lineEditTimeIntervalSlave = Field(dialog, "lineEditTimeIntervalSlave");
    lineEditNumLossSlave = Field(dialog, "lineEditNumLossSlave");
    checkBoxFuncStatus = new QCheckBox(Tr("各機能の状態"), dialog);
    checkBoxFuncStatus->setObjectName(QStringLiteral("checkBoxFuncStatus"));
    // Just a starting state: no handler is connected yet, and showEvent sets the box from the held
    // value.
    checkBoxFuncStatus->setChecked(true);
    lineEditFuncStatus = Field(dialog, "lineEditFuncStatus");
    checkBoxBandwidthUsage = new QCheckBox(Tr("帯域使用量"), dialog);
    checkBoxBandwidthUsage->setObjectName(QStringLiteral("checkBoxBandwidthUsage"));
    checkBoxBandwidthUsage->setChecked(true);
    lineEditBandwidthUsage = Field(dialog, "lineEditBandwidthUsage");
    lineEditTimeIntervalTermlInfo = Field(dialog, "lineEditTimeIntervalTermlInfo");
    lineEditTimeIntervalExecution = Field(dialog, "lineEditTimeIntervalExecution");
    lineEditTimeWaitResponce = Field(dialog, "lineEditTimeWaitResponce");
    lineEditNumDownDetect = Field(dialog, "lineEditNumDownDetect");
    lineEditTimeStopPoe = Field(dialog, "lineEditTimeStopPoe");
    // Left empty here; the constructor adds the two sizes with the data values that accept() reads
    // back.
    comboBoxWholeMapPrintSize = new QComboBox(dialog);
    comboBoxWholeMapPrintSize->setObjectName(QStringLiteral("comboBoxWholeMapPrintSize"));
    checkBoxDevice = new QCheckBox(Tr("端末も比較対象に含める"), dialog);
    checkBoxDevice->setObjectName(QStringLiteral("checkBoxDevice"));
    pushButtonOK = new QPushButton(Tr("OK"), dialog);
    pushButtonOK->setObjectName(QStringLiteral("pushButtonOK"));
    pushButtonCancel = new QPushButton(Tr("キャンセル"), dialog);
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));

    auto *outer = new QVBoxLayout(dialog);
    outer->setSpacing(4);
    const auto tight = [](QGridLayout *grid) {
        grid->setVerticalSpacing(2);
        // A gap between each name and its field, which the longest names otherwise touch.
        grid->setHorizontalSpacing(8);
        grid->setContentsMargins(8, 2, 8, 2);
    };

    auto *agents = new QGridLayout;
    AddRow(agents, new QLabel(Tr("エージェントの監視時間間隔"), dialog), lineEditTimeIntervalSlave, Tr("秒 (2 - 10)"));
    AddRow(agents, new QLabel(Tr("エージェントの消失検出までの監視回数"), dialog), lineEditNumLossSlave,
           Tr("回 (2 - 10)"));
    // Column 3 holds no widget. Giving it the stretch lets it take the spare width, so name, field
    // and unit stay together on the left; the other grids do the same.
    agents->setColumnStretch(3, 1);
    tight(agents);
    outer->addLayout(agents);

    auto *selected = new QGroupBox(Tr("選択中のエージェントの情報更新間隔"), dialog);
    selected->setObjectName(QStringLiteral("groupBoxSelectedAgent"));
    auto *selectedGrid = new QGridLayout(selected);
    // The unit text repeats the range that the constructor enters in m_fields for the same field.
    // The two are not linked, so a changed limit has to be changed in both places and in the
    // translations of this text.
    AddRow(selectedGrid, checkBoxFuncStatus, lineEditFuncStatus, Tr("秒 (3 - 300)"));
    AddRow(selectedGrid, checkBoxBandwidthUsage, lineEditBandwidthUsage, Tr("秒 (3 - 300)"));
    selectedGrid->setColumnStretch(3, 1);
    tight(selectedGrid);
    outer->addWidget(selected);

    auto *terminals = new QGridLayout;
    AddRow(terminals, new QLabel(Tr("端末情報の更新間隔"), dialog), lineEditTimeIntervalTermlInfo,
           Tr("秒 (10 - 86400)"));
    terminals->setColumnStretch(3, 1);
    tight(terminals);
    outer->addLayout(terminals);

    auto *alive = new QGroupBox(Tr("生存確認"), dialog);
    alive->setObjectName(QStringLiteral("groupBoxKeepAlive"));
    auto *aliveGrid = new QGridLayout(alive);
    AddRow(aliveGrid, new QLabel(Tr("監視実行間隔"), alive), lineEditTimeIntervalExecution, Tr("秒 (1 - 1800)"));
    AddRow(aliveGrid, new QLabel(Tr("応答の待ち時間"), alive), lineEditTimeWaitResponce, Tr("秒 (1 - 60)"));
    AddRow(aliveGrid, new QLabel(Tr("ダウン検出までの失敗回数"), alive), lineEditNumDownDetect, Tr("回 (1 - 100)"));
    aliveGrid->setColumnStretch(3, 1);
    tight(aliveGrid);
    outer->addWidget(alive);

    auto *poe = new QGridLayout;
    AddRow(poe, new QLabel(Tr("PoE給電の停止時間"), dialog), lineEditTimeStopPoe, Tr("秒 (1 - 60)"));
    poe->setColumnStretch(3, 1);
    tight(poe);
    outer->addLayout(poe);

    auto *paperRow = new QHBoxLayout;
    paperRow->setSpacing(8);
    auto *paper = new QLabel(Tr("一覧マップのプレビューサイズ"), dialog);
    paper->setObjectName(QStringLiteral("labelWholeMapPrintSize"));
    paper->setBuddy(comboBoxWholeMapPrintSize);
    paperRow->addWidget(paper);
    paperRow->addWidget(comboBoxWholeMapPrintSize);
    paperRow->addStretch();
    outer->addLayout(paperRow);

    auto *snapshot = new QGroupBox(Tr("スナップショット機能"), dialog);
    snapshot->setObjectName(QStringLiteral("groupBoxSnapshot"));
    auto *snapshotLayout = new QVBoxLayout(snapshot);
    snapshotLayout->setContentsMargins(8, 2, 8, 2);
    snapshotLayout->addWidget(checkBoxDevice);
    outer->addWidget(snapshot);

    // Takes up the height the form does not need and so keeps the buttons at the bottom edge.
    outer->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pushButtonOK);
    buttons->addWidget(pushButtonCancel);
    outer->addLayout(buttons);

    // Each call links one pair, and the second widget of a call is the first of the next. A new
    // field has to be worked into this chain between its neighbours, or the chain no longer
    // follows the form from top to bottom.
    QWidget::setTabOrder(lineEditTimeIntervalSlave, lineEditNumLossSlave);
    QWidget::setTabOrder(lineEditNumLossSlave, checkBoxFuncStatus);
    QWidget::setTabOrder(checkBoxFuncStatus, lineEditFuncStatus);
    QWidget::setTabOrder(lineEditFuncStatus, checkBoxBandwidthUsage);
    QWidget::setTabOrder(checkBoxBandwidthUsage, lineEditBandwidthUsage);
    QWidget::setTabOrder(lineEditBandwidthUsage, lineEditTimeIntervalTermlInfo);
    QWidget::setTabOrder(lineEditTimeIntervalTermlInfo, lineEditTimeIntervalExecution);
    QWidget::setTabOrder(lineEditTimeIntervalExecution, lineEditTimeWaitResponce);
    QWidget::setTabOrder(lineEditTimeWaitResponce, lineEditNumDownDetect);
    QWidget::setTabOrder(lineEditNumDownDetect, lineEditTimeStopPoe);
    QWidget::setTabOrder(lineEditTimeStopPoe, comboBoxWholeMapPrintSize);
    QWidget::setTabOrder(comboBoxWholeMapPrintSize, checkBoxDevice);
    QWidget::setTabOrder(checkBoxDevice, pushButtonOK);
    QWidget::setTabOrder(pushButtonOK, pushButtonCancel);

    // accept is virtual, so the click ends up in BaseSettingDialog::accept with its checks,
    // although the base class is named here.
    QObject::connect(pushButtonOK, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(pushButtonCancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// The two check flags stand before the two intervals they belong to, and most parameters are plain
// ints, so swapped arguments compile without complaint. Keep the order in step with SetHeld.
BaseSettingDialog::BaseSettingDialog(int timeIntervalSlave, int numLossSlave, bool checkFuncStatus,
                                     bool checkBandwidthUsage, int timeIntervalFuncStatus,
                                     int timeIntervalBandwidthUsage, int timeIntervalTerminalInfo,
                                     int timeIntervalExecution, int timeWaitResponce, int numDownDetect,
                                     int timeStopPoe, bool checkDevice, int wholeMapPrintSize, QWidget *parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    // The numbers are default, minimum, maximum and mask bit: here 3 when left empty, 2 to 10
    // allowed, bit 1. The nine rows use bits 0 to 8 once each, together 0x1FF. A new field needs
    // an unused bit, and kAllValid must include it, or OK could never be enabled.
    m_fields.insert(FieldTimeIntervalSlave, {ui.lineEditTimeIntervalSlave, 3, 2, 10, 1u << 1});
    m_fields.insert(FieldNumLossSlave, {ui.lineEditNumLossSlave, 3, 2, 10, 1u << 0});
    m_fields.insert(FieldFuncStatus, {ui.lineEditFuncStatus, 10, 3, 300, 1u << 7});
    m_fields.insert(FieldBandwidthUsage, {ui.lineEditBandwidthUsage, 3, 3, 300, 1u << 8});
    m_fields.insert(FieldTimeIntervalTermInfo, {ui.lineEditTimeIntervalTermlInfo, 1800, 10, 86400, 1u << 2});
    m_fields.insert(FieldTimeIntervalExecution, {ui.lineEditTimeIntervalExecution, 10, 1, 1800, 1u << 3});
    m_fields.insert(FieldTimeWaitResponce, {ui.lineEditTimeWaitResponce, 1, 1, 60, 1u << 4});
    m_fields.insert(FieldNumDownDetect, {ui.lineEditNumDownDetect, 3, 1, 100, 1u << 5});
    m_fields.insert(FieldTimeStopPoe, {ui.lineEditTimeStopPoe, 5, 1, 60, 1u << 6});
    setFixedSize(480, 500);
    ui.comboBoxWholeMapPrintSize->setFont(QFont(QStringLiteral("Arial"), 15));

    // Stores the values only. No widget shows them until the dialog is shown.
    SetHeld(timeIntervalSlave, numLossSlave, checkFuncStatus, checkBandwidthUsage, timeIntervalFuncStatus,
            timeIntervalBandwidthUsage, timeIntervalTerminalInfo, timeIntervalExecution, timeWaitResponce,
            numDownDetect, timeStopPoe, checkDevice, wholeMapPrintSize);
    // No field has been judged yet, so none counts as valid; showEvent fills the mask when it
    // loads the texts.
    m_mask = 0;

    // Needs m_fields filled, since it walks that table to give each field its validator and its
    // focus watch.
    InitLineEdit();
    // The data value is what is stored and looked up, not the text: 0 for A4 and 1 for A6. A4
    // stands at index 0, which showEvent falls back to.
    ui.comboBoxWholeMapPrintSize->addItem(QStringLiteral("A4"), 0);
    ui.comboBoxWholeMapPrintSize->addItem(QStringLiteral("A6"), 1);
    // Nothing here connects slots by their names, so each handler depends on its own connect,
    // whatever its name suggests.
    connect(ui.checkBoxFuncStatus, &QCheckBox::toggled, this, &BaseSettingDialog::on_checkBoxFuncStatus);
    connect(ui.checkBoxBandwidthUsage, &QCheckBox::toggled, this, &BaseSettingDialog::on_checkBoxBandwidthUsage);
    connect(ui.lineEditTimeIntervalSlave, &QLineEdit::textChanged, this,
            &BaseSettingDialog::on_lineEditTimeIntervalSlave_textChanged);
    connect(ui.lineEditNumLossSlave, &QLineEdit::textChanged, this,
            &BaseSettingDialog::on_lineEditNumLossSlave_textChanged);
    connect(ui.lineEditTimeIntervalTermlInfo, &QLineEdit::textChanged, this,
            &BaseSettingDialog::on_lineEditTimeIntervalTermInfo_textChanged);
    connect(ui.lineEditTimeIntervalExecution, &QLineEdit::textChanged, this,
            &BaseSettingDialog::on_lineEditTimeIntervalExecution_textChanged);
    connect(ui.lineEditTimeWaitResponce, &QLineEdit::textChanged, this,
            &BaseSettingDialog::on_lineEditTimeWaitResponce_textChanged);
    connect(ui.lineEditNumDownDetect, &QLineEdit::textChanged, this,
            &BaseSettingDialog::on_lineEditNumDownDetect_textChanged);
    connect(ui.lineEditTimeStopPoe, &QLineEdit::textChanged, this,
            &BaseSettingDialog::on_lineEditTimeStopPoe_textChanged);
    connect(ui.lineEditFuncStatus, &QLineEdit::textChanged, this,
            &BaseSettingDialog::on_lineEditFuncStatus_textChanged);
    connect(ui.lineEditBandwidthUsage, &QLineEdit::textChanged, this,
            &BaseSettingDialog::on_lineEditBandwidthUsage_textChanged);
    // Matches the button to the empty mask, so OK starts disabled.
    ControlOKButton();
}

// Takes over a full set of values without touching widgets or mask. The remembered check states
// are set along with the held ones, because the text handlers of those two fields judge by the
// remembered state.
void BaseSettingDialog::SetHeld(int timeIntervalSlave, int numLossSlave, bool checkFuncStatus,
                                bool checkBandwidthUsage, int timeIntervalFuncStatus, int timeIntervalBandwidthUsage,
                                int timeIntervalTerminalInfo, int timeIntervalExecution, int timeWaitResponce,
                                int numDownDetect, int timeStopPoe, bool checkDevice, int wholeMapPrintSize)
{
    m_timeIntervalSlave = timeIntervalSlave;
    m_numLossSlave = numLossSlave;
    m_checkFuncStatus = checkFuncStatus;
    m_checkBandwidthUsage = checkBandwidthUsage;
    m_timeIntervalFuncStatus = timeIntervalFuncStatus;
    m_timeIntervalBandwidthUsage = timeIntervalBandwidthUsage;
    m_timeIntervalTerminalInfo = timeIntervalTerminalInfo;
    m_timeIntervalExecution = timeIntervalExecution;
    m_timeWaitResponce = timeWaitResponce;
    m_numDownDetect = numDownDetect;
    m_timeStopPoe = timeStopPoe;
    m_checkDevice = checkDevice;
    m_wholeMapPrintSize = wholeMapPrintSize;
    m_rememberedFuncStatus = checkFuncStatus;
    m_rememberedBandwidthUsage = checkBandwidthUsage;
}

void BaseSettingDialog::InitLineEdit()
{
    for (const StField &field : qAsConst(m_fields)) {
        // The dialog owns the validators, so they live as long as it does. This is meant to run
        // once: another run would put new validators in place while the old ones stay alive until
        // the dialog goes.
        field.edit->setValidator(new QIntValidator(field.minimum, field.maximum, this));
        field.edit->installEventFilter(this);
    }
}

// A key missing from the table gives an entry with a null edit, which counts as not acceptable. An
// empty text is not acceptable either.
bool BaseSettingDialog::IsAcceptable(int key) const
{
    const StField field = m_fields.value(key);
    if (!field.edit)
        return false;
    // The validator's own judgement (intermediate input such as "1" in 10-86400 is not acceptable).
    return field.edit->hasAcceptableInput();
}

int BaseSettingDialog::FieldValue(int key) const
{
    // The key must be in m_fields, as the edit is used without a null check. toInt() gives 0 for
    // text that is no number, so accept() reads values only after the mask check.
    return m_fields.value(key).edit->text().toInt();
}

void BaseSettingDialog::ControlOKButton()
{
    // The whole mask is compared, so one missing bit is enough to disable OK.
    ui.pushButtonOK->setEnabled(m_mask == kAllValid);
}

// Judges a field that no check box governs. Typing "1" in the 2 to 10 field of
// FieldTimeIntervalSlave clears bit 1 and turns a full 0x1FF into 0x1FD, so OK goes off; going on
// to "10" sets the bit again and OK returns.
void BaseSettingDialog::JudgePlainField(int key)
{
    const unsigned bit = m_fields.value(key).bit;
    if (IsAcceptable(key))
        m_mask |= bit;
    else
        m_mask &= ~bit;
    ControlOKButton();
}

void BaseSettingDialog::Jdg_FuncStatus_Changed(bool check)
{
    qCDebug(lcTools) << "Jdg_FuncStatus_Changed";
    const unsigned bit = m_fields.value(FieldFuncStatus).bit;
    ui.lineEditFuncStatus->setEnabled(check);
    // With the box off the number is not used, so the bit is set whatever the text holds, even an
    // empty one; a disabled field must not block OK. Turning the box on again judges the text as
    // it stands.
    if (!check || IsAcceptable(FieldFuncStatus))
        m_mask |= bit;
    else
        m_mask &= ~bit;
    ControlOKButton();
}

// The same rule as Jdg_FuncStatus_Changed for bit 8 and its own field; a change to one usually
// belongs in the other.
void BaseSettingDialog::Jdg_BandwidthUsage_Changed(bool check)
{
    qCDebug(lcTools) << "Jdg_BandwidthUsage_Changed";
    const unsigned bit = m_fields.value(FieldBandwidthUsage).bit;
    ui.lineEditBandwidthUsage->setEnabled(check);
    if (!check || IsAcceptable(FieldBandwidthUsage))
        m_mask |= bit;
    else
        m_mask &= ~bit;
    ControlOKButton();
}

void BaseSettingDialog::on_lineEditTimeIntervalSlave_textChanged(const QString &)
{
    qCDebug(lcTools) << "on_lineEditTimeIntervalSlave_textChanged";
    // Plain fields pass only their key; the text argument is ignored because the judgement reads
    // the edit itself.
    JudgePlainField(FieldTimeIntervalSlave);
}

void BaseSettingDialog::on_lineEditNumLossSlave_textChanged(const QString &)
{
    qCDebug(lcTools) << "on_lineEditNumLossSlave_textChanged";
    JudgePlainField(FieldNumLossSlave);
}

void BaseSettingDialog::on_lineEditTimeIntervalTermInfo_textChanged(const QString &)
{
    qCDebug(lcTools) << "on_lineEditTimeIntervalTermInfo_textChanged";
    JudgePlainField(FieldTimeIntervalTermInfo);
}

void BaseSettingDialog::on_lineEditTimeIntervalExecution_textChanged(const QString &)
{
    qCDebug(lcTools) << "on_lineEditTimeIntervalExecution_textChanged";
    JudgePlainField(FieldTimeIntervalExecution);
}

void BaseSettingDialog::on_lineEditTimeWaitResponce_textChanged(const QString &)
{
    qCDebug(lcTools) << "on_lineEditTimeWaitResponce_textChanged";
    JudgePlainField(FieldTimeWaitResponce);
}

void BaseSettingDialog::on_lineEditNumDownDetect_textChanged(const QString &)
{
    qCDebug(lcTools) << "on_lineEditNumDownDetect_textChanged";
    JudgePlainField(FieldNumDownDetect);
}

void BaseSettingDialog::on_lineEditTimeStopPoe_textChanged(const QString &)
{
    qCDebug(lcTools) << "on_lineEditTimeStopPoe_textChanged";
    JudgePlainField(FieldTimeStopPoe);
}

void BaseSettingDialog::on_lineEditFuncStatus_textChanged(const QString &)
{
    qCDebug(lcTools) << "on_lineEditFuncStatus_textChanged";
    // A text change alone does not tell whether the box is on, so the last remembered state
    // decides whether the text matters.
    Jdg_FuncStatus_Changed(m_rememberedFuncStatus);
}

void BaseSettingDialog::on_lineEditBandwidthUsage_textChanged(const QString &)
{
    qCDebug(lcTools) << "on_lineEditBandwidthUsage_textChanged";
    Jdg_BandwidthUsage_Changed(m_rememberedBandwidthUsage);
}

void BaseSettingDialog::on_checkBoxFuncStatus(bool check)
{
    qCDebug(lcTools) << "on_checkBoxFuncStatus";
    // Stored before judging, so a text change that follows from enabling or disabling the field is
    // already judged by the new state.
    m_rememberedFuncStatus = check;
    Jdg_FuncStatus_Changed(check);
}

void BaseSettingDialog::on_checkBoxBandwidthUsage(bool check)
{
    qCDebug(lcTools) << "on_checkBoxBandwidthUsage";
    m_rememberedBandwidthUsage = check;
    Jdg_BandwidthUsage_Changed(check);
}

// Runs at each show, so text typed earlier but never accepted gives way to the held values. It
// relies on the connects made in the constructor, since loading a text is what brings its bit up
// to date.
void BaseSettingDialog::showEvent(QShowEvent *event)
{
    qCDebug(lcTools) << "showEvent";
    // Every text is set even when it is already there, so each field's handler runs
    // and the mask follows what the form shows.
    const auto load = [](QLineEdit *edit, int value) {
        const QString text = QString::number(value);
        // setText with an unchanged text emits nothing, so the signal is sent by hand. A held
        // value outside its range is still shown but leaves its bit clear: 1 in a 2 to 10 field
        // keeps OK off until it is corrected.
        if (edit->text() == text)
            emit edit->textChanged(text);
        else
            edit->setText(text);
    };
    load(ui.lineEditTimeIntervalSlave, m_timeIntervalSlave);
    load(ui.lineEditNumLossSlave, m_numLossSlave);

    ui.checkBoxFuncStatus->setChecked(m_checkFuncStatus);
    // setChecked emits toggled only when the state changes, so the remembered state is set
    // directly for the case where the box already stood right. It must precede the load, whose
    // handler reads it.
    m_rememberedFuncStatus = m_checkFuncStatus;
    // accept() stores 0 for an interval that is switched off, and 0 lies outside 3 to 300. Showing
    // the default of 10 instead means that ticking the box later finds an acceptable number.
    load(ui.lineEditFuncStatus, m_checkFuncStatus ? m_timeIntervalFuncStatus : m_fields.value(FieldFuncStatus).defaultValue);
    Jdg_FuncStatus_Changed(m_checkFuncStatus);

    ui.checkBoxBandwidthUsage->setChecked(m_checkBandwidthUsage);
    m_rememberedBandwidthUsage = m_checkBandwidthUsage;
    // As above, with this field's default of 3 in place of a stored 0.
    load(ui.lineEditBandwidthUsage,
         m_checkBandwidthUsage ? m_timeIntervalBandwidthUsage : m_fields.value(FieldBandwidthUsage).defaultValue);
    Jdg_BandwidthUsage_Changed(m_checkBandwidthUsage);

    load(ui.lineEditTimeIntervalTermlInfo, m_timeIntervalTerminalInfo);
    load(ui.lineEditTimeIntervalExecution, m_timeIntervalExecution);
    load(ui.lineEditTimeWaitResponce, m_timeWaitResponce);
    load(ui.lineEditNumDownDetect, m_numDownDetect);
    load(ui.lineEditTimeStopPoe, m_timeStopPoe);
    // The device box and the paper size have no bit in the mask, since no choice in them can be
    // invalid.
    ui.checkBoxDevice->setChecked(m_checkDevice);
    // Only 1 is A6; every other value shows A4.
    const int paper = ui.comboBoxWholeMapPrintSize->findData(m_wholeMapPrintSize);
    ui.comboBoxWholeMapPrintSize->setCurrentIndex(paper < 0 ? 0 : paper);
    QDialog::showEvent(event);
}

bool BaseSettingDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only looks on: the result of the base class is returned, so the field still gets its focus
    // event and can finish its own handling.
    if (event->type() == QEvent::FocusOut)
        LineEditFocusOut(watched);
    return QDialog::eventFilter(watched, event);
}

void BaseSettingDialog::LineEditFocusOut(QObject *watched)
{
    for (const StField &field : qAsConst(m_fields)) {
        if (field.edit == watched) {
            // Only an empty field is refilled: an empty terminal information interval becomes
            // 1800, and setText triggers its handler, which sets the bit again. A number that is
            // merely too small, such as "1" in 10 to 86400, stays and keeps OK off.
            if (field.edit->text().isEmpty())
                field.edit->setText(QString::number(field.defaultValue));
            return;
        }
    }
}

void BaseSettingDialog::accept()
{
    qCDebug(lcTools) << "accept";
    // These three are judged from their text at this moment, not from the mask. A refusal returns
    // before anything is stored, so the dialog stays open and the held values are unchanged.
    if (!IsAcceptable(FieldTimeIntervalSlave) || !IsAcceptable(FieldNumLossSlave) ||
        !IsAcceptable(FieldTimeIntervalTermInfo))
        return;
    // OK is enabled only with every field acceptable, yet accept() can come from
    // the keyboard too: a value outside its range is never handed out.
    if (m_mask != kAllValid)
        return;
    m_timeIntervalSlave = FieldValue(FieldTimeIntervalSlave);
    m_numLossSlave = FieldValue(FieldNumLossSlave);
    m_checkFuncStatus = ui.checkBoxFuncStatus->isChecked();
    // 0 is stored for an interval that is switched off, whatever the disabled field shows. Callers
    // should read the check flag first, since 0 is no interval the form accepts.
    m_timeIntervalFuncStatus = m_checkFuncStatus ? FieldValue(FieldFuncStatus) : 0;
    m_checkBandwidthUsage = ui.checkBoxBandwidthUsage->isChecked();
    m_timeIntervalBandwidthUsage = m_checkBandwidthUsage ? FieldValue(FieldBandwidthUsage) : 0;
    m_timeIntervalTerminalInfo = FieldValue(FieldTimeIntervalTermInfo);
    m_timeIntervalExecution = FieldValue(FieldTimeIntervalExecution);
    m_timeWaitResponce = FieldValue(FieldTimeWaitResponce);
    m_numDownDetect = FieldValue(FieldNumDownDetect);
    m_timeStopPoe = FieldValue(FieldTimeStopPoe);
    m_checkDevice = ui.checkBoxDevice->isChecked();
    // Narrowed to 0 or 1, so another value the dialog was given does not survive OK: a held 5 is
    // shown as A4 and stored as 0.
    m_wholeMapPrintSize = ui.comboBoxWholeMapPrintSize->currentData().toInt() == 1 ? 1 : 0;
    // Comes last because it closes the dialog and emits its result signals; whoever reacts to them
    // must already find the new values.
    QDialog::accept();
}
