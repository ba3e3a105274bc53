/*
 * Builds the message frame, fills its table from the event store and keeps toggles, buttons and
 * title in step with it. ControlShowMessageArea switches the mode without touching the table, and
 * the two Disp methods fill the table without switching, so the slots call the first and then the
 * second. A caution redraw opens the area by itself and then, through
 * ControlShowMessageAreaNotifyMessageZero, gives it back when no caution made a row.
 * InitMessageArea supplies the headings and the message column's width, which the constructor
 * leaves out. The store deletes and exports the history and answers through callbacks.
 */
#include "CMessageArea.h"

#include "events/EventMessageText.h"
#include "views/QvzSaveResultBox.h"
#include "views/QvzUserDialogs.h"

#include "common/CStringResorceCommon.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The context must equal the one in QT_TRANSLATE_NOOP at the call, or the lookup misses and
// translate() returns the Japanese source text unchanged.
QString TrWindow(const char *text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

QString TrForm(const char *text)
{
    return QCoreApplication::translate("QVZmonitorClass", text);
}

QString DefaultAskSaveFile(QWidget *parent, const QString &title, const QString &path, const QString &filter)
{
    return QvzUserDialogs().GetSaveFileName(parent, title, path, filter);
}

} // namespace

// The store, the context and the toggles are kept as plain pointers and not deleted here, so they
// must outlive the frame's use of them.
CMessageArea::CMessageArea(CNetworkEventStore *store, IQvzEventContext *context, QPushButton *notifyToggle,
                           QPushButton *historyToggle, QWidget *parent)
    : QFrame(parent), m_store(store), m_context(context), m_notifyToggle(notifyToggle),
      m_historyToggle(historyToggle), m_askSaveFile(DefaultAskSaveFile)
{
    setObjectName(QStringLiteral("frameMessage"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Minimum and maximum height are both 150, so only the width follows the window.
    setMinimumSize(0, 150);
    setMaximumSize(QWIDGETSIZE_MAX, 150);
    // Child widgets inherit this palette: Base is the background of item views such as the table.
    // Window is painted for the frame itself only because autoFillBackground is set below.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(255, 255, 255));
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(pal);
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    layout->setSpacing(3);
    QMargins margins = layout->contentsMargins();
    margins.setTop(3);
    margins.setBottom(5);
    layout->setContentsMargins(margins);

    auto *row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(6);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("labelNotifyHistory"));
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_label->setMinimumSize(0, 23);
    m_label->setMaximumSize(QWIDGETSIZE_MAX, 23);
    QFont labelFont = m_label->font();
    labelFont.setPointSize(12);
    labelFont.setBold(true);
    m_label->setFont(labelFont);
    row->addWidget(m_label);
    // The expanding spacer takes the spare width and pushes both buttons to the right edge.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_saveButton = new QPushButton(this);
    m_saveButton->setObjectName(QStringLiteral("pushButtonSaveToFile"));
    row->addWidget(m_saveButton);
    m_deleteButton = new QPushButton(this);
    m_deleteButton->setObjectName(QStringLiteral("pushButtonAllDeleteHistory"));
    m_deleteButton->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    row->addWidget(m_deleteButton);
    layout->addLayout(row);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableWidgetMessage"));
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont tableFont = m_table->font();
    tableFont.setPointSize(8);
    m_table->setFont(tableFont);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setShowGrid(false);
    m_table->setColumnCount(2);
    m_table->horizontalHeader()->setCascadingSectionResizes(true);
    m_table->horizontalHeader()->setDefaultSectionSize(150);
    m_table->horizontalHeader()->setMinimumSectionSize(100);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(15);
    m_table->verticalHeader()->setMinimumSectionSize(15);
    m_table->verticalHeader()->setHighlightSections(false);
    m_table->verticalHeader()->setStretchLastSection(false);
    layout->addWidget(m_table);

    // Comes after the label and both buttons are created, since it sets their texts.
    retranslateUi();

    // Connected to clicked, which setChecked() does not emit, so ControlShowMessageArea can set
    // the toggles without entering these slots again.
    if (m_notifyToggle)
        connect(m_notifyToggle, &QPushButton::clicked, this, &CMessageArea::on_pushButtonNotify_clicked);
    if (m_historyToggle)
        connect(m_historyToggle, &QPushButton::clicked, this, &CMessageArea::on_pushButtonHistory_clicked);
    connect(m_saveButton, &QPushButton::clicked, this, &CMessageArea::on_pushButtonSaveToFile_clicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &CMessageArea::on_pushButtonAllDeleteHistory_clicked);
}

void CMessageArea::retranslateUi()
{
    // The title starts as the notification one; ControlShowMessageArea sets it again whenever it
    // shows the area.
    m_label->setText(TrForm(QT_TRANSLATE_NOOP("QVZmonitorClass", "通知内容")));
    m_saveButton->setText(TrForm(QT_TRANSLATE_NOOP("QVZmonitorClass", "ファイルに保存")));
    m_deleteButton->setText(TrForm(QT_TRANSLATE_NOOP("QVZmonitorClass", "すべて削除")));
}

void CMessageArea::InitMessageArea()
{
    // clear() drops the headings along with the items, so they are set again below.
    m_table->clear();
    m_table->setRowCount(0);
    m_table->setColumnCount(2);
    // MessageAreaResizeColumn fits only the date column, so the message column keeps this width
    // until something else resizes it.
    m_table->setColumnWidth(1, 900);
    m_table->setHorizontalHeaderLabels({TrWindow(QT_TRANSLATE_NOOP("QMainWindow", "日時")),
                                        TrWindow(QT_TRANSLATE_NOOP("QMainWindow", "内容"))});
}

// Closing the notifications unchecks their toggle. Closing the history changes the visibility
// alone, as the click that asked for it has already unchecked the history toggle.
void CMessageArea::ControlShowMessageArea(bool notificationMode, bool show)
{
    qCDebug(lcViews).noquote()
        << QStringLiteral("%1:L%2: メッセージエリア=%3 表示=%4")
               .arg(QLatin1String(Q_FUNC_INFO), QString::number(__LINE__), QString::number(notificationMode),
                    QString::number(show));
    setVisible(show);
    // Saving and deleting act on the history, so both buttons are hidden here and come back in
    // history mode.
    if (notificationMode && show) {
        m_notifyToggle->setChecked(true);
        m_historyToggle->setChecked(false);
        m_saveButton->hide();
        m_deleteButton->hide();
        m_label->setText(TrWindow(QT_TRANSLATE_NOOP("QMainWindow", "通知内容")));
    } else if (notificationMode) {
        m_notifyToggle->setChecked(false);
    } else if (show) {
        m_notifyToggle->setChecked(false);
        m_historyToggle->setChecked(true);
        m_deleteButton->show();
        m_saveButton->show();
        m_label->setText(TrWindow(QT_TRANSLATE_NOOP("QMainWindow", "履歴")));
    }
}

// A number without a colour leaves `colour` as it was passed in. The caller therefore hands in an
// invalid QColor and tests isValid(), not the result.
bool CMessageArea::IsChangeColor(quint32 number, QColor &colour)
{
    // Takes numbers whose low 16 bits are zero and whose third byte is not 0x1D or 0x1E:
    // 0x201C0000 and 0x201F0000 pass, 0x201D0000 does not, and 0x20050001 fails on its low bits.
    const bool raisedSystemMonitoring = number >= 0x20000000u && number <= 0x202A0000u && (number & 0xFFFF) == 0
        && (((number >> 16) & 0xFF) <= 0x1C || ((number >> 16) & 0xFF) >= 0x1F);
    // 26, 55, 61 and 62 lie between the ranges and do not turn red.
    const bool red = (number >= 1 && number <= 25) || (number >= 27 && number <= 54) || (number >= 56 && number <= 60)
        || (number >= 63 && number <= 68) || (number >= 0x1000000A && number <= 0x1000000D) || raisedSystemMonitoring;
    // Tested before the red ranges, so this number is blue even if a range also covers it.
    if (number == ENetworkEventNum::SnapMatchUnknow)
        colour = QColor(0, 126, 230);
    else if (red)
        colour = QColor(244, 20, 0);
    return true;
}

void CMessageArea::ClearMessage()
{
    // takeItem() hands the item to the caller, so it is deleted here; an empty cell gives null,
    // which delete accepts.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column)
            delete m_table->takeItem(row, column);
    }
    // Headings and row count stay; the Disp methods set the count afterwards.
    m_table->clearContents();
}

void CMessageArea::MessageAreaResizeColumn()
{
    m_table->resizeColumnToContents(0);
}

void CMessageArea::DispNotifyMessage()
{
    ClearMessage();
    CNetworkEventStore::CautionList cautions;
    m_store->GetNetowrkCautionInfo(cautions);
    // Room for the case that no caution is skipped; the count is cut at the end. With 5 cautions
    // of which 2 are switched off, rows 0 to 2 are filled and 3 rows remain.
    m_table->setRowCount(cautions.size());
    int row = 0;
    // Walks from the end of the list, so the last caution stands in row 0. `row` counts apart from
    // `i`, because a skipped caution must not leave a gap.
    for (int i = cautions.size() - 1; i >= 0; --i) {
        const CNetworkCautionInfo &caution = cautions.at(i);
        if (caution.GetDisplayOff())
            continue;
        // Stays invalid for a number without a colour, and the items then keep the table's normal
        // text colour.
        QColor colour;
        IsChangeColor(caution.GetCautionNum(), colour);
        QString message;
        // With a context, a caution for which the conversion returns false gets no row. Without
        // one the row is kept with an empty message.
        if (m_context && !ConvertEventMessage(*m_context, message, caution))
            continue;
        auto *dateItem = new QTableWidgetItem(QLocale::system().toString(caution.GetDate(), QLocale::LongFormat));
        auto *messageItem = new QTableWidgetItem(message);
        if (colour.isValid()) {
            dateItem->setForeground(colour);
            messageItem->setForeground(colour);
        }
        // The table owns the items from here on; ClearMessage takes them back and deletes them at
        // the next redraw.
        m_table->setItem(row, 0, dateItem);
        m_table->setItem(row, 1, messageItem);
        ++row;
    }
    MessageAreaResizeColumn();
    // The count must be exact: ControlShowMessageAreaNotifyMessageZero reads 0 as nothing to show.
    m_table->setRowCount(row);
}

void CMessageArea::DispHisotryMessage()
{
    ClearMessage();
    CNetworkEventStore::EventList events;
    m_store->GetNetworkEventInfo(events);
    m_table->setRowCount(events.size());
    int row = 0;
    for (int i = events.size() - 1; i >= 0; --i) {
        const CNetworkEventInfo &event = events.at(i);
        QString message;
        // The result is ignored, unlike for cautions: an event that could not be converted still
        // gets a row with its date, so every event in the list is shown.
        if (m_context)
            ConvertEventMessage(*m_context, message, event);
        m_table->setItem(row, 0, new QTableWidgetItem(QLocale::system().toString(event.GetDate(), QLocale::LongFormat)));
        m_table->setItem(row, 1, new QTableWidgetItem(message));
        ++row;
    }
    MessageAreaResizeColumn();
    m_table->setRowCount(row);
}

void CMessageArea::requestNotifyMessageDisp()
{
    // Read first, since the next call unchecks the history toggle.
    const bool historyShown = m_historyToggle->isChecked();
    ControlShowMessageArea(true, true);
    DispNotifyMessage();
    ControlShowMessageAreaNotifyMessageZero(historyShown);
}

// Called after a notification redraw. If the history was open and no caution made a row, the area
// goes back to the history; if the history was not open, the area is closed. With at least one row
// nothing changes.
void CMessageArea::ControlShowMessageAreaNotifyMessageZero(bool historyShown)
{
    if (!m_notifyToggle->isChecked() || m_table->rowCount() != 0)
        return;
    if (historyShown) {
        ControlShowMessageArea(false, true);
        // Back in history mode the table must show the history, not the empty
        // notification list until some later history redraw.
        DispHisotryMessage();
    } else {
        ControlShowMessageArea(true, false);
    }
}

void CMessageArea::requestHistoryMessageDisp()
{
    // Outside history mode a redraw would overwrite the cautions in the shared table. Nothing is
    // lost by skipping it, as opening the history fetches the list anew.
    if (m_historyToggle->isChecked())
        DispHisotryMessage();
}

void CMessageArea::UpdateHistoryMessage()
{
    requestHistoryMessageDisp();
}

void CMessageArea::on_pushButtonNotify_clicked(bool checked)
{
    // Unlike requestNotifyMessageDisp, a click does not close the area again when there are no
    // cautions: the user sees the empty table.
    ControlShowMessageArea(true, checked);
    if (checked)
        DispNotifyMessage();
}

void CMessageArea::on_pushButtonHistory_clicked(bool checked)
{
    ControlShowMessageArea(false, checked);
    if (checked)
        DispHisotryMessage();
}

void CMessageArea::on_pushButtonAllDeleteHistory_clicked()
{
    qCDebug(lcViews).noquote() << QStringLiteral("%1:L%2:").arg(QLatin1String(Q_FUNC_INFO), QString::number(__LINE__));
    // The list is emptied at once; the files are removed on the history writer's
    // thread, which says how it went.
    m_store->DeleteAllNetworkEventInfo(this, [](const StQvzSaveResult &removed) {
        if (!removed)
            qCWarning(lcViews).noquote() << "the history's files were not all removed:" << removed.detail;
    });
    // In notification mode the table holds cautions, which deleting the history must not replace.
    if (m_historyToggle->isChecked())
        DispHisotryMessage();
}

void CMessageArea::on_pushButtonSaveToFile_clicked()
{
    // The first export proposes the documents folder, later ones the folder last chosen.
    if (m_exportFolder.isEmpty())
        m_exportFolder = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) + QLatin1Char('/');
    const QString proposed = m_exportFolder + QStringLiteral("history.txt");
    const QString filter = CStringResorceCommon::getMsgString(QVariant::fromValue(FILESELECT_FILTER_TEXT));
    // Heads both the file dialog and the result box; the callback captures a copy, as it can run
    // after this method has returned.
    const QString title = CStringResorceCommon::getMsgString(QVariant::fromValue(HISTORY_MSG_SAVE_TO_FILE));
    const QString path = m_askSaveFile(window(), title, proposed, filter);
    if (path.isEmpty())
        return;
    m_exportFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    // Written on the history writer's thread; a file it could not write says why.
    m_store->WriteRequestForSaveToFile(path, this, [this, title](const StQvzSaveResult &saved) {
        QvzShowSaveResult(window(), title, saved);
    });
}
