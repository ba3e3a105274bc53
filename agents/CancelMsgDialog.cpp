/*
 * Asks whether to abort a batch run and follows the abort to its end. The constructor picks the
 * texts by type and shows either the question or the final notice. After Yes, a firmware abort
 * waits for the parent's Signal_AbortComplete, which switches the dialog to the notice and its OK
 * button. A CONFIG abort emits Abort and polls the batch state by timer, closing itself with
 * accept once the run has stopped.
 */
#include "CancelMsgDialog.h"

#include "AgentBatchState.h"
#include "AgentDialogShared.h"

#include "common/CStringResorceCommon.h"
#include "common/QvzTiming.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimerEvent>

#define QVZ_HERE QLatin1String(Q_FUNC_INFO)

namespace {

// Wraps the entry number as the enum type inside a QVariant, which is the form the string table is
// asked with.
QString CancelText(int entry)
{
    return CStringResorceCommon::getMsgString(QVariant::fromValue(static_cast<eCancelMessageType>(entry)));
}

} // namespace

CancelMsgDialog::CancelMsgDialog(int type, QWidget *parent, const CAgentBatchState *batchState)
    : QDialog(parent), m_parent(parent), m_type(type), m_batchState(batchState)
{
    BuildForm();

    // Entries 8-11 firmware, 4-7 import, 0-3 export; other types have no texts.
    int first = -1;
    switch (type) {
    case 0:
    case 3:
        first = CANCEL_MSG_FWUP_TITLE;
        break;
    case 1:
    case 4:
        first = CANCEL_MSG_IMPORT_TITLE;
        break;
    case 2:
    case 5:
        first = CANCEL_MSG_EXPORT_TITLE;
        break;
    default:
        break;
    }
    // An operation's four texts are consecutive entries: type 1 starts at 4, so its title is 4,
    // question 5, abort-in-progress text 6 and aborted notice 7. Reordering the enum would mix
    // them up. For an unlisted type first stays -1 and the texts stay empty.
    if (first >= 0) {
        m_title = CancelText(first);
        m_question = CancelText(first + 1);
        m_aborting = CancelText(first + 2);
        m_aborted = CancelText(first + 3);
    }

    // Connections by name are checked at run time: a parent lacking one of these slots or signals
    // still compiles, and that connection merely fails with a warning.
    if (IsFirmware() && m_parent) {
        // By name: the firmware run dialog is the parent, whatever its class.
        m_parentConnections
                << connect(this, SIGNAL(Signal_Abort()), m_parent, SLOT(Slot_Abort()))
                << connect(m_parent, SIGNAL(Signal_AbortComplete()), this, SLOT(Slot_AbortComplete()))
                << connect(this, SIGNAL(Signal_Pause()), m_parent, SLOT(Slot_Pause()))
                << connect(this, SIGNAL(Signal_Resume()), m_parent, SLOT(Slot_Resume()));
    }
    // Must follow the connections above, or the parent would not hear the pause.
    if (IsFirmware())
        emit Signal_Pause();

    label_title->setText(m_title);
    if (m_type > 2) {
        ShowAborted();
    } else {
        label_detail->setText(m_question);
        pushButtonOK->hide();
    }
}

// Cuts the links to the parent while this object is still whole; QObject's destructor would do so
// only after this class's members are gone.
CancelMsgDialog::~CancelMsgDialog()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_parentConnections))
        disconnect(connection);
}

void CancelMsgDialog::BuildForm()
{
    setObjectName(QStringLiteral("CancelMsgDialog"));
    setWindowTitle(tr("ファームウェア更新中断"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    resize(517, 137);
    setMinimumSize(350, 100);

    auto *grid = new QGridLayout(this);
    label_title = new QLabel(tr("種別"), this);
    label_title->setObjectName(QStringLiteral("label_title"));
    QFont titleFont(QStringLiteral("Meiryo UI"));
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    label_title->setFont(titleFont);
    label_title->setFixedWidth(250);
    label_title->setMinimumHeight(21);
    label_title->setWordWrap(true);
    grid->addWidget(label_title, 0, 0);

    label_detail = new QLabel(tr("詳細"), this);
    label_detail->setObjectName(QStringLiteral("label_detail"));
    label_detail->setMinimumSize(200, 30);
    label_detail->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_detail->setWordWrap(true);
    grid->addWidget(label_detail, 3, 0);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);

    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonOK = new QPushButton(tr("OK"), this);
    pushButtonOK->setObjectName(QStringLiteral("pushButtonOK"));
    pushButtonYes = new QPushButton(tr("Yes"), this);
    pushButtonYes->setObjectName(QStringLiteral("pushButtonYes"));
    pushButtonNo = new QPushButton(tr("No"), this);
    pushButtonNo->setObjectName(QStringLiteral("pushButtonNo"));
    for (QPushButton *button : {pushButtonOK, pushButtonYes, pushButtonNo}) {
        // QDialog makes its buttons auto-default, which would let Enter press one of them.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 5, 0);

    // Connects the on_<object name>_clicked slots, so the buttons must already exist and carry
    // their object names here. Renaming a button or its slot breaks the link without a compile
    // error.
    QMetaObject::connectSlotsByName(this);
}

void CancelMsgDialog::ShowAborted()
{
    label_detail->setText(m_aborted);
    pushButtonYes->hide();
    pushButtonNo->hide();
    pushButtonOK->show();
    pushButtonOK->setFocus();
}

void CancelMsgDialog::Slot_AbortComplete()
{
    ShowAborted();
}

void CancelMsgDialog::on_pushButtonOK_clicked()
{
    accept();
}

// The text and buttons change before any signal goes out, so a parent that reports completion
// directly from its abort slot has its final notice left in place. In the firmware case no button
// is visible until Slot_AbortComplete.
void CancelMsgDialog::on_pushButtonYes_clicked()
{
    label_detail->setText(m_aborting);
    pushButtonYes->hide();
    pushButtonNo->hide();
    if (IsFirmware()) {
        // Resumed first: a paused worker could not reach the point where it stops.
        emit Signal_Resume();
        emit Signal_Abort();
        return;
    }
    emit Abort();
    // One timer at a time: m_timerId is nonzero while a poll is pending.
    if (m_timerId == 0)
        m_timerId = startTimer(QvzTiming::Ms(QvzTiming::BatchCancelPoll));
}

// For firmware this lifts the pause made when the question opened; for the CONFIG types this class
// connects nothing to the signal.
void CancelMsgDialog::on_pushButtonNo_clicked()
{
    emit Signal_Resume();
    reject();
}

// Each poll is a one-shot: the timer is killed and its id cleared first, so none is left running
// when accept closes the dialog, and a new one starts only if the batch still runs.
void CancelMsgDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QDialog::timerEvent(event);
        return;
    }
    killTimer(m_timerId);
    m_timerId = 0;
    if (!m_batchState || !m_batchState->GetSlavesOperateRunning()) {
        accept();
        return;
    }
    m_timerId = startTimer(QvzTiming::Ms(QvzTiming::BatchCancelPoll));
}

// Escape is kept from QDialog's handler, which would reject the dialog and end the question
// without an answer.
void CancelMsgDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        qCDebug(lcAgentDialogs).noquote() << QVZ_HERE << "Escape ignored";
        event->ignore();
        return;
    }
    // Every other key that reaches the dialog itself is swallowed: Enter must not
    // press a button of the question.
    event->accept();
}

void CancelMsgDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
}

void CancelMsgDialog::closeEvent(QCloseEvent *event)
{
    qCDebug(lcAgentDialogs).noquote() << QVZ_HERE;
    QDialog::closeEvent(event);
}
