#pragma once
// The message area of the main window: a frame with a title, two buttons and a
// two-column table that shows either the current cautions (notification mode) or
// the history (history mode), newest first, each row a date and its message text.
//
// Usage: the main window places the frame between its toolbar and its main frame
// (hidden at start) and hands it the two checkable toolbar toggles; the toggles'
// check states are the mode (neither checked: closed). The window's caution and
// history redraw signals go to requestNotifyMessageDisp() and
// requestHistoryMessageDisp(). Everything here runs on the GUI thread; the lists
// are copies taken under the store's mutexes.

#include "events/CNetworkEventStore.h"
#include "events/IQvzEventContext.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

class CMessageArea : public QFrame
{
    Q_OBJECT

public:
    // Asks the user for a file to save to: (parent, title, proposed path, filter)
    // → the chosen path, empty when cancelled. Tests replace it.
    using SaveFileAsker = std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;

    CMessageArea(CNetworkEventStore *store, IQvzEventContext *context, QPushButton *notifyToggle,
                 QPushButton *historyToggle, QWidget *parent = nullptr);

    void SetSaveFileAsker(SaveFileAsker asker) { m_askSaveFile = std::move(asker); }
    // The form's fixed texts (translated in the form's context).
    void retranslateUi();

    void InitMessageArea();
    void ControlShowMessageArea(bool notificationMode, bool show);
    void DispNotifyMessage();
    void DispHisotryMessage();
    void ClearMessage();
    void MessageAreaResizeColumn();
    void UpdateHistoryMessage();
    void ControlShowMessageAreaNotifyMessageZero(bool historyShown);
    // Sets colour for a caution number that has one; true in every case.
    bool IsChangeColor(quint32 cautionNumber, QColor &colour);

    QLabel *labelNotifyHistory() const { return m_label; }
    QPushButton *pushButtonSaveToFile() const { return m_saveButton; }
    QPushButton *pushButtonAllDeleteHistory() const { return m_deleteButton; }
    QTableWidget *tableWidgetMessage() const { return m_table; }
    QString ExportFolder() const { return m_exportFolder; }

public slots:
    void requestNotifyMessageDisp();
    void requestHistoryMessageDisp();
    void on_pushButtonNotify_clicked(bool checked);
    void on_pushButtonHistory_clicked(bool checked);
    void on_pushButtonAllDeleteHistory_clicked();
    void on_pushButtonSaveToFile_clicked();

private:
    CNetworkEventStore *m_store;
    IQvzEventContext *m_context;
    QPushButton *m_notifyToggle;
    QPushButton *m_historyToggle;
    QLabel *m_label;
    QPushButton *m_saveButton;
    QPushButton *m_deleteButton;
    QTableWidget *m_table;
    QString m_exportFolder; // empty, or a folder path ending with the separator
    SaveFileAsker m_askSaveFile;
};
