#pragma once
// The ping tool ("端末探索"): pings one IPv4 address, a typed range, or every host
// address of the network the selected interface belongs to, one result line per
// address. The pinging is the collector's (CPingCollectorThread), one per run; the
// dialog lives on the GUI thread and reaches the window only through its host.

#include "tools/CPingCollectorThread.h"

#include <QDialog>
#include <QString>

#include <memory>

class IQvzPingRunner;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// What the tool needs of the window.
class IQvzPingToolHost
{
public:
    virtual ~IQvzPingToolHost() = default;
    // The selected capture interface's IPv4 address as text; empty when it has none.
    virtual QString PingToolInterfaceAddress() = 0;
    // The netmask the system lists with that address; empty when none is listed.
    virtual QString PingToolNetmask(const QString &address) = 0;
    // The runner every ping goes through; called from ten threads at once.
    virtual std::shared_ptr<IQvzPingRunner> PingToolRunner() = 0;
    // The tool closes: the device selected in the tree is to be refreshed.
    virtual void PingToolClosed() = 0;
};

// The netmask that the computer's interfaces list with `address` (a later interface
// replacing an earlier one); empty when no interface carries it.
QString QvzNetmaskOfAddress(const QString &address);

enum class ETranslationStringIndex : int {
    Stop = 0,
    Exec = 1,
    InvalidAddress = 2,
    Hour = 3,
    Minute = 4,
    Second = 5,
    Replied = 6,
    NewLine = 7,
    NoIPv4Address = 8,
    InternalError = 9,
};

// The own network of an interface address and its netmask.
struct StPingOwnNetwork {
    // The search can run: a netmask is known and leaves at least two host addresses
    // (a /31 or /32 leaves none, and its range would walk up to 255.255.255.255).
    bool searchable = false;
    QString start;   // the first host address
    QString end;     // the last host address
    QString network; // "a.b.c.d/prefix"; empty without a netmask
    qint64 count = 0;
};
StPingOwnNetwork QvzPingOwnNetwork(const QString &address, const QString &netmask);

// Four non-empty decimal parts, each at most 255 (leading zeros allowed).
bool QvzIsDottedAddress(const QString &text);
// The tool's check of a single address (second unused) or a range.
bool QvzPingAddressCheck(EPingStatus mode, const QString &first, const QString &second);
// end - start + 1 of two dotted addresses.
qint64 QvzPingRangeCount(const QString &start, const QString &end);
// The text after the address for one result, trimmed; a null text when the result
// gets no line (an unanswered address of a range or own-network run).
QString QvzPingResultText(EPingStatus status, const QString &result, bool replied);

class Ui_PingSendDialog
{
public:
    QLabel *labelPing;
    QRadioButton *radioButtonIpAddr;
    QLineEdit *lineEditIpAddr1, *lineEditIpAddr2, *lineEditIpAddr3, *lineEditIpAddr4;
    QRadioButton *radioButtonIpAddr2;
    QLabel *labelStart;
    QLineEdit *lineEditIpAddrStart1, *lineEditIpAddrStart2, *lineEditIpAddrStart3, *lineEditIpAddrStart4;
    QLabel *labelEnd;
    QLineEdit *lineEditIpAddrEnd1, *lineEditIpAddrEnd2, *lineEditIpAddrEnd3, *lineEditIpAddrEnd4;
    QLabel *label_3;
    QLabel *labelIpAddrCount;
    QPushButton *pushButtonPingExec;
    QLabel *labelNetworkSearch;
    QLabel *label_9;
    QLabel *labelAffiliationNetwork;
    QLabel *label_11;
    QLabel *labelSearchCount;
    QPushButton *pushButtonNetworkSearch;
    QLabel *labelExecResult;
    QPlainTextEdit *textExecResult;
    QPushButton *pushButtonClose;

    void setupUi(QDialog *dialog);

private:
    QBoxLayout *OctetRow(QDialog *dialog, const QString &prefix, QLineEdit **fields, QLabel *lead);
};

class PingSendDialog : public QDialog
{
    Q_OBJECT
public:
    PingSendDialog(IQvzPingToolHost &host, QWidget *parent = nullptr);
    ~PingSendDialog() override;

    static QString getString(ETranslationStringIndex index);

    EPingStatus Status() const { return m_status; }
    const Ui_PingSendDialog &Form() const { return ui; }
    CPingCollectorThread *Collector() const { return m_collector; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signalSetPingData(QVariant var, QString ipStart, QString ipEnd);
    void signalStop();

public slots:
    void onPingExec();
    void onNetworkSearch();
    void onRejected();
    void lineEditIpTextChanged(const QString &rstrEditText);
    void slotPingDoneOne(QString result, QString ipAddr, bool replied);
    void slotPingDoneAll();

public:
    bool on_lineEditIp_KeyPress(QObject *field, QEvent *event);
    void myNetworkRange();
    void objectEnaDis();
    void ipAddrRange();
    bool ipAddrCheck(EPingStatus mode, const QString &first, const QString &second);
    void start(EPingStatus mode, const QString &first, const QString &last);
    void abort();
    void FinshCountClear();
    void FinshCountUpdate();

private:
    void SetStatus(EPingStatus status);
    QList<QLineEdit *> OctetFields() const;
    QList<QLineEdit *> RangeFields() const;
    bool IsFirstOfRow(QObject *field) const;
    QString RowText(QLineEdit *a, QLineEdit *b, QLineEdit *c, QLineEdit *d) const;

    Ui_PingSendDialog ui;
    IQvzPingToolHost &m_host;
    EPingStatus m_status = EPingStatus::Idle;
    CPingCollectorThread *m_collector = nullptr;
    quint64 m_run = 0; // raised by every start
    bool m_searchable = false;
    QString m_searchStart;
    QString m_searchEnd;
    qint64 m_rangeDone = 0;
    qint64 m_searchDone = 0;
    qint64 m_rangeTarget = 0;
    qint64 m_searchTarget = 0;
};
