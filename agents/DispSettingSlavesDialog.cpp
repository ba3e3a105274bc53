/*
 * Shows one check box per display flag and hands the ticks back as a plain bool array. The
 * constructor copies the caller's flags into the boxes and stores the callback; from then on the
 * boxes alone hold the state, so the caller sees no change until OK collects them and calls the
 * callback. Table row, flag index and box index are one and the same number, so reordering the
 * table changes which flag a box stands for.
 */
#include "DispSettingSlavesDialog.h"

#include "common/QvzLog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The context has to be the same literal as in the QT_TRANSLATE_NOOP marks, because Qt looks a
// text up by context and source; with no match the source text itself comes back.
QString Tr(const char *text)
{
    return QCoreApplication::translate("DispSettingSlavesDialog", text);
}

// Both members point at literals, and the text stays untranslated here: the table is static, and
// the lookup waits until a box is built.
struct StFlagBox {
    const char *name;
    const char *text;
};

// In flag order: the model name comes second although its column follows the serial number.
const StFlagBox kBoxes[DispSettingSlavesDialog::kFlagCount] = {
    {"checkBoxSlaveKind", QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "種類")},
    {"checkBoxSlaveModelName", QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "機種名")},
    {"checkBoxSlaveDeviceIdLabel", QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "機器ラベル")},
    {"checkBoxSlaveSerialNum", QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "シリアル番号")},
    {"checkBoxSlaveMacAddress", QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "MACアドレス")},
    {"checkBoxSlaveIPAddress", QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "IPアドレス")},
    {"checkBoxSlaveFwRev", QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "ファームウェアリビジョン")},
    {"checkBoxSlaveConfigApplyTime", QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "前回のCONFIGインポート日時")},
    {"checkBoxSlaveConfigFile", QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "前回インポートしたCONFIGファイル")},
    {"checkBoxSlaveComment", QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "コメント")},
};

} // namespace

DispSettingSlavesDialog::DispSettingSlavesDialog(const bool *flags, QWidget *parent,
                                                 std::function<void(const bool *)> apply)
    : QDialog(parent), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("DispSettingSlavesDialog"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    setMinimumSize(400, 390);
    setMaximumSize(500, 530);
    setWindowTitle(Tr(QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "表示設定")));

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(Tr(QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "表示項目の設定")), this);
    title->setObjectName(QStringLiteral("label_3"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setFixedWidth(250);
    layout->addWidget(title);
    auto *description =
        new QLabel(Tr(QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "VRMPエージェント一覧に表示する項目を選択します。")), this);
    description->setObjectName(QStringLiteral("label_2"));
    // Wrapping has to be on before heightForWidth is asked below, or the answer would be the
    // height of one unwrapped line.
    description->setWordWrap(true);
    description->setFixedWidth(250);
    // A wrapped label does not ask for the height of its second line by itself.
    description->setMinimumHeight(description->heightForWidth(250));
    layout->addWidget(description);
    for (int i = 0; i < kFlagCount; ++i) {
        auto *box = new QCheckBox(Tr(kBoxes[i].text), this);
        box->setObjectName(QLatin1String(kBoxes[i].name));
        box->setMinimumSize(220, 21);
        // The boxes share one parent, where auto-exclusive buttons would untick each other;
        // several columns may be shown at once.
        box->setAutoExclusive(false);
        // With null flags every box starts unticked; otherwise box 1, the model name, takes
        // flags[1].
        box->setChecked(flags && flags[i]);
        m_boxes[static_cast<size_t>(i)] = box;
        layout->addWidget(box);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(Tr(QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "OK")), this);
    m_ok->setObjectName(QStringLiteral("pushButtonOK"));
    m_cancel = new QPushButton(Tr(QT_TRANSLATE_NOOP("DispSettingSlavesDialog", "キャンセル")), this);
    m_cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setTabOrder(m_ok, m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &DispSettingSlavesDialog::on_pushButtonOK_clicked);
    connect(m_cancel, &QPushButton::clicked, this, &DispSettingSlavesDialog::on_pushButtonCancel_clicked);
}

// The array lives on this stack frame, so the callback has to copy whatever it keeps.
void DispSettingSlavesDialog::on_pushButtonOK_clicked()
{
    bool flags[kFlagCount];
    for (int i = 0; i < kFlagCount; ++i)
        flags[i] = m_boxes[static_cast<size_t>(i)]->isChecked();
    // Calling an empty std::function would throw, and the callback is optional.
    if (m_apply)
        m_apply(flags);
    done(QDialog::Accepted);
}

void DispSettingSlavesDialog::on_pushButtonCancel_clicked()
{
    done(QDialog::Rejected);
}

// QDialog's own handler, which rejects on Escape and presses the default button on Return, is
// deliberately not called: keys that reach the dialog itself never close it.
void DispSettingSlavesDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        qCDebug(lcAgents).noquote() << QLatin1String(Q_FUNC_INFO) << "Escape";
        event->ignore();
        return;
    }
    event->accept();
}

// The base handler rejects a visible dialog, so closing the window ends like Cancel and the
// callback is not called.
void DispSettingSlavesDialog::closeEvent(QCloseEvent *event)
{
    qCDebug(lcAgents).noquote() << QLatin1String(Q_FUNC_INFO);
    QDialog::closeEvent(event);
}

// The layout is told of a resize by Qt itself, so the widgets still follow the window.
void DispSettingSlavesDialog::resizeEvent(QResizeEvent *) {}
