/*
 * Lets the user ping one address, a range of addresses or the whole network of the chosen
 * interface, and lists the answers with a running count. Free functions hold the address rules,
 * Ui_PingSendDialog builds the form, and PingSendDialog ties both to a collector thread. The
 * status decides what the widgets allow: a run starts only from Idle, and the button that started
 * it becomes its stop button. start() creates a new collector for each run; abort() disconnects
 * and retires it, whether the user stopped the run, the collector reported its end or the dialog
 * closes.
 */
#include "tools/PingSendDialog.h"

#include "common/QvzLog.h"
#include "common/QvzTiming.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char *const kContext = "PingSendDialog";

QString Tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

bool ReadDotted(const QString &text, quint32 *value)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 number = 0;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return false;
        // The digits are checked by hand because toULongLong alone would also take signs and
        // surrounding blanks.
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        bool ok = false;
        const qulonglong octet = part.toULongLong(&ok);
        // ok is false for a digit string too long for 64 bits, so such a part is refused as well.
        if (!ok || octet > 255)
            return false;
        number = (number << 8) | quint32(octet);
    }
    *value = number;
    return true;
}

QString DottedText(quint32 n)
{
    return QStringLiteral("%1.%2.%3.%4").arg(n >> 24).arg((n >> 16) & 0xFF).arg((n >> 8) & 0xFF).arg(n & 0xFF);
}

int OneBits(quint32 n)
{
    int bits = 0;
    for (; n; n >>= 1)
        bits += int(n & 1);
    return bits;
}

} // namespace

// ---- Rules ----

QString QvzNetmaskOfAddress(const QString &address)
{
    QString netmask;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            // The address is compared as text, so it has to be in the form QHostAddress prints.
            // The break leaves only this interface's entries; if two interfaces carry the address,
            // the later one's netmask is returned, and a null string if none does.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && entry.ip().toString() == address) {
                netmask = entry.netmask().toString();
                break;
            }
        }
    }
    return netmask;
}

StPingOwnNetwork QvzPingOwnNetwork(const QString &address, const QString &netmask)
{
    StPingOwnNetwork own;
    quint32 ip = 0;
    quint32 mask = 0;
    if (!ReadDotted(address, &ip) || !ReadDotted(netmask, &mask))
        return own;
    const quint32 net = ip & mask;
    const quint32 broadcast = ip | ~mask;
    own.network = QStringLiteral("%1/%2").arg(DottedText(net)).arg(OneBits(mask));
    // Signed 64-bit, because the count can fall below zero: a /30 has 3 - 1 = 2 hosts, a /31 gives
    // 0 and a /32 gives -1. The last two keep their network text but are not searchable.
    const qint64 count = qint64(broadcast) - qint64(net) - 1;
    if (count < 1)
        return own;
    own.searchable = true;
    own.start = DottedText(net + 1);
    own.end = DottedText(broadcast - 1);
    own.count = count;
    return own;
}

bool QvzIsDottedAddress(const QString &text)
{
    quint32 value = 0;
    return ReadDotted(text, &value);
}

// In the modes other than Range the second address is only compared with the broadcast address, so
// a single ping can pass an empty string. A range may start and end on the same address but not
// run backwards.
bool QvzPingAddressCheck(EPingStatus mode, const QString &first, const QString &second)
{
    const QString all = QStringLiteral("255.255.255.255");
    quint32 a = 0;
    if (!ReadDotted(first, &a))
        return false;
    if (first == all || second == all)
        return false;
    if (mode == EPingStatus::Range) {
        quint32 b = 0;
        if (!ReadDotted(second, &b) || b < a)
            return false;
    }
    return true;
}

qint64 QvzPingRangeCount(const QString &start, const QString &end)
{
    quint32 a = 0;
    quint32 b = 0;
    if (!ReadDotted(start, &a) || !ReadDotted(end, &b))
        return 0;
    return qint64(b) - qint64(a) + 1;
}

// Turns one ping result into the text after the address. A null string means that nothing is to be
// printed, and slotPingDoneOne tests for exactly that; the other results start with a colon and so
// are not null.
QString QvzPingResultText(EPingStatus status, const QString &result, bool replied)
{
    const QString colon = QStringLiteral(": ");
    if (replied)
        return (colon + PingSendDialog::getString(ETranslationStringIndex::Replied)).trimmed();
    const QStringList lines = result.split(PingSendDialog::getString(ETranslationStringIndex::NewLine));
    // A result of a single line is shown as it is, in every mode.
    if (lines.size() == 1)
        return (colon + lines.first()).trimmed();
    // In a range or a search, silent addresses are left out, so the list holds the answers and not
    // hundreds of failures.
    if (status == EPingStatus::Range || status == EPingStatus::NetworkSearch)
        return QString();
    // The system ping names an unreachable host on a line of its own ("From ...
    // Destination Host Unreachable"); without one, the address did not answer.
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("Destination Host Unreachable")))
            return (colon + line).trimmed();
    }
    return (colon + Tr("宛先ホストに到達できません。")).trimmed();
}

// ---- The form ----

QBoxLayout *Ui_PingSendDialog::OctetRow(QDialog *dialog, const QString &prefix, QLineEdit **fields, QLabel *lead)
{
    // The row has no parent yet; the caller's addLayout takes it over. The fields and dots belong
    // to the dialog. fields must have room for four pointers, and lead may be null.
    auto *row = new QHBoxLayout;
    row->addSpacing(20);
    if (lead)
        row->addWidget(lead);
    for (int i = 0; i < 4; ++i) {
        fields[i] = new QLineEdit(dialog);
        fields[i]->setObjectName(QStringLiteral("lineEdit%1%2").arg(prefix).arg(i + 1));
        fields[i]->setFixedWidth(45);
        fields[i]->setMinimumHeight(14);
        fields[i]->setAlignment(Qt::AlignCenter);
        row->addWidget(fields[i]);
        if (i < 3) {
            auto *dot = new QLabel(QStringLiteral("."), dialog);
            // The first row's dots are named like labelDot1, those of the other rows carry the
            // prefix, as in labelDot_IpAddrStart1, so the names stay distinct.
            dot->setObjectName(prefix == QLatin1String("IpAddr") ? QStringLiteral("labelDot%1").arg(i + 1)
                                                                 : QStringLiteral("labelDot_%1%2").arg(prefix).arg(i + 1));
            row->addWidget(dot);
        }
    }
    row->addStretch();
    return row;
}

void Ui_PingSendDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("PingSendDialog"));
    dialog->setWindowTitle(Tr("端末探索"));
    dialog->setFixedSize(450, 460);
    // The fixed size holds the form at 9-point text.
    dialog->setFont(QFont(QStringLiteral("Meiryo UI"), 9));

    auto *outer = new QVBoxLayout(dialog);
    const auto heading = [dialog](const QString &name, const QString &text) {
        auto *label = new QLabel(text, dialog);
        label->setObjectName(name);
        QFont f = label->font();
        f.setBold(true);
        f.setUnderline(true);
        label->setFont(f);
        return label;
    };
    const auto button = [dialog](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, dialog);
        b->setObjectName(name);
        b->setFixedSize(75, 25);
        b->setAutoDefault(false);
        return b;
    };

    // Widgets are made in the focus chain's order.
    labelPing = heading(QStringLiteral("labelPing"), Tr("Pingによる疎通確認"));
    outer->addWidget(labelPing);
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setContentsMargins(10, 0, 0, 0);
    auto *column = new QVBoxLayout;
    radioButtonIpAddr = new QRadioButton(Tr("IPアドレス"), dialog);
    radioButtonIpAddr->setObjectName(QStringLiteral("radioButtonIpAddr"));
    radioButtonIpAddr->setChecked(true);
    radioButtonIpAddr->setMinimumHeight(18);
    column->addWidget(radioButtonIpAddr);
    QLineEdit *single[4];
    column->addLayout(OctetRow(dialog, QStringLiteral("IpAddr"), single, nullptr));
    lineEditIpAddr1 = single[0];
    lineEditIpAddr2 = single[1];
    lineEditIpAddr3 = single[2];
    lineEditIpAddr4 = single[3];
    // Radio buttons with the same parent exclude each other, so the two need no button group.
    radioButtonIpAddr2 = new QRadioButton(Tr("IPアドレス範囲"), dialog);
    radioButtonIpAddr2->setObjectName(QStringLiteral("radioButtonIpAddr2"));
    radioButtonIpAddr2->setMinimumHeight(18);
    column->addWidget(radioButtonIpAddr2);
    labelStart = new QLabel(Tr("始点"), dialog);
    labelStart->setObjectName(QStringLiteral("labelStart"));
    labelStart->setFixedWidth(35);
    QLineEdit *start[4];
    column->addLayout(OctetRow(dialog, QStringLiteral("IpAddrStart"), start, labelStart));
    lineEditIpAddrStart1 = start[0];
    lineEditIpAddrStart2 = start[1];
    lineEditIpAddrStart3 = start[2];
    lineEditIpAddrStart4 = start[3];
    labelEnd = new QLabel(Tr("終点"), dialog);
    labelEnd->setObjectName(QStringLiteral("labelEnd"));
    labelEnd->setFixedWidth(35);
    QLineEdit *end[4];
    column->addLayout(OctetRow(dialog, QStringLiteral("IpAddrEnd"), end, labelEnd));
    lineEditIpAddrEnd1 = end[0];
    lineEditIpAddrEnd2 = end[1];
    lineEditIpAddrEnd3 = end[2];
    lineEditIpAddrEnd4 = end[3];
    auto *countRow = new QHBoxLayout;
    countRow->addSpacing(20);
    label_3 = new QLabel(Tr("対象IPアドレス数:"), dialog);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_3->setMinimumHeight(18);
    labelIpAddrCount = new QLabel(dialog);
    labelIpAddrCount->setObjectName(QStringLiteral("labelIpAddrCount"));
    labelIpAddrCount->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelIpAddrCount->setMinimumHeight(14);
    countRow->addWidget(label_3);
    countRow->addWidget(labelIpAddrCount);
    countRow->addStretch();
    column->addLayout(countRow);
    horizontalLayout->addLayout(column);
    pushButtonPingExec = button(QStringLiteral("pushButtonPingExec"), Tr("実行"));
    horizontalLayout->addWidget(pushButtonPingExec, 0, Qt::AlignBottom);
    outer->addLayout(horizontalLayout);
    outer->addStretch();

    labelNetworkSearch = heading(QStringLiteral("labelNetworkSearch"), Tr("ネットワーク内自動探索"));
    outer->addWidget(labelNetworkSearch);
    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setContentsMargins(10, 0, 0, 0);
    auto *column2 = new QVBoxLayout;
    auto *networkRow = new QHBoxLayout;
    networkRow->addSpacing(10);
    label_9 = new QLabel(Tr("現在の所属ネットワーク:"), dialog);
    label_9->setObjectName(QStringLiteral("label_9"));
    labelAffiliationNetwork = new QLabel(dialog);
    labelAffiliationNetwork->setObjectName(QStringLiteral("labelAffiliationNetwork"));
    networkRow->addWidget(label_9);
    networkRow->addWidget(labelAffiliationNetwork);
    networkRow->addStretch();
    column2->addLayout(networkRow);
    auto *searchRow = new QHBoxLayout;
    searchRow->addSpacing(10);
    label_11 = new QLabel(Tr("対象IPアドレス数:"), dialog);
    label_11->setObjectName(QStringLiteral("label_11"));
    label_11->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelSearchCount = new QLabel(dialog);
    labelSearchCount->setObjectName(QStringLiteral("labelSearchCount"));
    labelSearchCount->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Captions keep their whole text; the values beside them take what is left.
    for (QLabel *caption : {label_3, label_9, label_11})
        caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    searchRow->addWidget(label_11);
    searchRow->addWidget(labelSearchCount);
    searchRow->addStretch();
    column2->addLayout(searchRow);
    horizontalLayout_2->addLayout(column2);
    pushButtonNetworkSearch = button(QStringLiteral("pushButtonNetworkSearch"), Tr("実行"));
    horizontalLayout_2->addWidget(pushButtonNetworkSearch, 0, Qt::AlignBottom);
    outer->addLayout(horizontalLayout_2);
    outer->addStretch();

    labelExecResult = heading(QStringLiteral("labelExecResult"), Tr("実行結果"));
    outer->addWidget(labelExecResult);
    textExecResult = new QPlainTextEdit(dialog);
    textExecResult->setObjectName(QStringLiteral("textExecResult"));
    textExecResult->setReadOnly(true);
    outer->addWidget(textExecResult, 1);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    pushButtonClose = button(QStringLiteral("pushButtonClose"), Tr("閉じる"));
    closeRow->addWidget(pushButtonClose);
    outer->addLayout(closeRow);
}

// ---- The dialog ----

PingSendDialog::PingSendDialog(IQvzPingToolHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    // The ping types are registered before any run passes a mode through a QVariant or a signal.
    QvzRegisterPingTypes();
    ui.setupUi(this);
    QFont big = ui.labelPing->font();
    big.setPointSize(13);
    ui.labelPing->setFont(big);

    // The fourth octet of each row is left out: after its third digit the focus stays where it is
    // instead of leaving the address.
    for (QLineEdit *field : {ui.lineEditIpAddr1, ui.lineEditIpAddr2, ui.lineEditIpAddr3, ui.lineEditIpAddrStart1,
                             ui.lineEditIpAddrStart2, ui.lineEditIpAddrStart3, ui.lineEditIpAddrEnd1,
                             ui.lineEditIpAddrEnd2, ui.lineEditIpAddrEnd3})
        connect(field, &QLineEdit::textChanged, this, &PingSendDialog::lineEditIpTextChanged);
    // Closing by the button, by Escape or by the window itself ends in reject(), so this one
    // connection covers them all.
    connect(this, &QDialog::rejected, this, &PingSendDialog::onRejected);
    connect(ui.pushButtonPingExec, &QPushButton::clicked, this, &PingSendDialog::onPingExec);
    connect(ui.pushButtonNetworkSearch, &QPushButton::clicked, this, &PingSendDialog::onNetworkSearch);
    connect(ui.pushButtonClose, &QPushButton::clicked, this, &QDialog::reject);

    for (QLineEdit *field : OctetFields()) {
        field->setValidator(new QIntValidator(0, 255, field));
        field->installEventFilter(this);
    }
    // These fields do not pass the focus on when full, so their length is capped instead.
    for (QLineEdit *field : {ui.lineEditIpAddr4, ui.lineEditIpAddrStart4, ui.lineEditIpAddrEnd4})
        field->setMaxLength(3);

    // The order matters: myNetworkRange sets the status and the searchable flag directly, and
    // objectEnaDis then puts both on the widgets.
    myNetworkRange();
    objectEnaDis();
}

PingSendDialog::~PingSendDialog()
{
    // A dialog deleted without closing must not leave its run behind.
    if (m_collector)
        abort();
}

QString PingSendDialog::getString(ETranslationStringIndex index)
{
    switch (index) {
    case ETranslationStringIndex::Stop:
        return Tr("停止");
    case ETranslationStringIndex::Exec:
        return Tr("実行");
    case ETranslationStringIndex::InvalidAddress:
        return Tr("IPアドレスまたはIPアドレス範囲が不正です");
    case ETranslationStringIndex::Hour:
        return Tr("時間");
    case ETranslationStringIndex::Minute:
        return Tr("分");
    case ETranslationStringIndex::Second:
        return Tr("秒");
    case ETranslationStringIndex::Replied:
        return Tr("応答がありました。");
    case ETranslationStringIndex::NewLine:
        // The separator at which ping results are split into lines; it goes through the
        // translation like the other texts, so a translation has to keep it a line break.
        return Tr("\n");
    case ETranslationStringIndex::NoIPv4Address:
        return Tr("IPv4アドレスがインターフェースに設定されていません。");
    case ETranslationStringIndex::InternalError:
        return Tr("内部エラーが発生しました。");
    }
    return QString();
}

QList<QLineEdit *> PingSendDialog::OctetFields() const
{
    return {ui.lineEditIpAddr1,      ui.lineEditIpAddr2,      ui.lineEditIpAddr3,      ui.lineEditIpAddr4,
            ui.lineEditIpAddrStart1, ui.lineEditIpAddrStart2, ui.lineEditIpAddrStart3, ui.lineEditIpAddrStart4,
            ui.lineEditIpAddrEnd1,   ui.lineEditIpAddrEnd2,   ui.lineEditIpAddrEnd3,   ui.lineEditIpAddrEnd4};
}

QList<QLineEdit *> PingSendDialog::RangeFields() const
{
    // Relies on the order in OctetFields: the first four are the single address, the eight after
    // them the range's start and end.
    return OctetFields().mid(4);
}

bool PingSendDialog::IsFirstOfRow(QObject *field) const
{
    // Backspace does not move back from these fields, so deleting stays within one address.
    return field == ui.lineEditIpAddr1 || field == ui.lineEditIpAddrStart1 || field == ui.lineEditIpAddrEnd1;
}

QString PingSendDialog::RowText(QLineEdit *a, QLineEdit *b, QLineEdit *c, QLineEdit *d) const
{
    // The texts go in as typed. An empty field gives something like "10..0.1", which the address
    // check refuses.
    return QStringLiteral("%1.%2.%3.%4").arg(a->text(), b->text(), c->text(), d->text());
}

void PingSendDialog::SetStatus(EPingStatus status)
{
    m_status = status;
    objectEnaDis();
}

void PingSendDialog::myNetworkRange()
{
    const QString address = m_host.PingToolInterfaceAddress();
    if (address.isEmpty()) {
        // In this status objectEnaDis disables both run buttons and all the address fields, as it
        // is neither idle nor a run.
        m_status = EPingStatus::NoIPv4;
        ui.textExecResult->setPlainText(getString(ETranslationStringIndex::NoIPv4Address));
        return;
    }
    const QString netmask = m_host.PingToolNetmask(address);
    const StPingOwnNetwork own = QvzPingOwnNetwork(address, netmask);
    if (!own.searchable)
        qCDebug(lcTools) << "ping tool: no host range for" << address << "netmask" << netmask << "; the search is off";
    m_searchable = own.searchable;
    m_searchStart = own.start;
    m_searchEnd = own.end;
    m_searchTarget = own.count;
    // An unsearchable network shows no count, though its network text is still shown when it could
    // be worked out.
    ui.labelSearchCount->setText(own.searchable ? QStringLiteral("%1").arg(own.count) : QString());
    ui.labelAffiliationNetwork->setText(own.network);
}

void PingSendDialog::objectEnaDis()
{
    const bool running = m_status == EPingStatus::Single || m_status == EPingStatus::Range;
    const bool searching = m_status == EPingStatus::NetworkSearch;
    const bool idle = m_status == EPingStatus::Idle;
    ui.pushButtonPingExec->setText(getString(running ? ETranslationStringIndex::Stop : ETranslationStringIndex::Exec));
    // During a run only the button that started it stays enabled, now as the stop button; the
    // click handlers take any status but Idle as a stop.
    ui.pushButtonPingExec->setEnabled(running || idle);
    ui.pushButtonNetworkSearch->setText(
        getString(searching ? ETranslationStringIndex::Stop : ETranslationStringIndex::Exec));
    ui.pushButtonNetworkSearch->setEnabled(searching || (idle && m_searchable));
    for (QLineEdit *field : OctetFields())
        field->setEnabled(idle);
    ui.radioButtonIpAddr->setEnabled(idle);
    ui.radioButtonIpAddr2->setEnabled(idle);
}

bool PingSendDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    // Only the octet fields get the special keys; events of anything else go to the base class.
    if (!field || !OctetFields().contains(field))
        return QDialog::eventFilter(watched, event);
    // True swallows the key; false lets the field handle it as usual.
    if (event->type() == QEvent::KeyPress)
        return on_lineEditIp_KeyPress(watched, event);
    // The count is redone on release because the text has changed by then; at the press it would
    // still be the old one.
    if (event->type() == QEvent::KeyRelease && RangeFields().contains(field))
        ipAddrRange();
    return QDialog::eventFilter(watched, event);
}

bool PingSendDialog::on_lineEditIp_KeyPress(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!field)
        return false;
    // Swallowed here, since an integer validator can let a plus sign through.
    if (key->text() == QLatin1String("+"))
        return true;
    if (key->text() == QLatin1String(".")) {
        focusNextPrevChild(true);
        return true;
    }
    // Backspace in an empty field goes on deleting in the field before it: with "168" there, the
    // focus moves back and "16" is left with the cursor behind it. The shortened text is too short
    // to send the focus forward again.
    if (key->key() == Qt::Key_Backspace && field->text().isEmpty() && !IsFirstOfRow(field)) {
        focusNextPrevChild(false);
        // The neighbour in the focus chain need not be an octet field, so the cast is tested.
        if (auto *previous = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
            if (!previous->text().isEmpty()) {
                previous->setText(previous->text().chopped(1));
                previous->setCursorPosition(previous->text().size());
            }
        }
        return true;
    }
    if (key->key() == Qt::Key_Right) {
        // Inside the text the arrow moves the cursor as usual; only at the end, or in an empty
        // field, does it step to the next field.
        if (!field->text().isEmpty() && field->cursorPosition() < field->text().size())
            return false;
        focusNextPrevChild(true);
        if (auto *next = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            next->setCursorPosition(0);
        return true;
    }
    if (key->key() == Qt::Key_Left && field->cursorPosition() == 0) {
        focusNextPrevChild(false);
        if (auto *previous = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            previous->setCursorPosition(previous->text().size());
        return true;
    }
    return false;
}

void PingSendDialog::lineEditIpTextChanged(const QString &rstrEditText)
{
    // Three digits fill an octet, so "192" moves on by itself; shorter octets need a dot, Tab or
    // the arrow key.
    if (rstrEditText.size() >= 3)
        focusNextPrevChild(true);
}

void PingSendDialog::ipAddrRange()
{
    // While any of the eight fields is empty there is no count, and the target falls back to 0.
    for (QLineEdit *field : RangeFields()) {
        if (field->text().isEmpty()) {
            ui.labelIpAddrCount->clear();
            m_rangeTarget = 0;
            return;
        }
    }
    // The octets go through numbers, so leading zeros vanish: "010" becomes "10".
    const auto octets = [](QLineEdit *a, QLineEdit *b, QLineEdit *c, QLineEdit *d) {
        return QStringLiteral("%1.%2.%3.%4")
            .arg(a->text().toInt() & 0xFF)
            .arg(b->text().toInt() & 0xFF)
            .arg(c->text().toInt() & 0xFF)
            .arg(d->text().toInt() & 0xFF);
    };
    const QString start =
        octets(ui.lineEditIpAddrStart1, ui.lineEditIpAddrStart2, ui.lineEditIpAddrStart3, ui.lineEditIpAddrStart4);
    const QString end = octets(ui.lineEditIpAddrEnd1, ui.lineEditIpAddrEnd2, ui.lineEditIpAddrEnd3, ui.lineEditIpAddrEnd4);
    // A start above the end or a broadcast address clears the count, just as an incomplete range
    // does.
    if (!ipAddrCheck(EPingStatus::Range, start, end)) {
        ui.labelIpAddrCount->clear();
        m_rangeTarget = 0;
        return;
    }
    m_rangeTarget = QvzPingRangeCount(start, end);
    ui.labelIpAddrCount->setText(QStringLiteral("%1").arg(m_rangeTarget));
}

bool PingSendDialog::ipAddrCheck(EPingStatus mode, const QString &first, const QString &second)
{
    return QvzPingAddressCheck(mode, first, second);
}

void PingSendDialog::onPingExec()
{
    // During a run this click is the stop button's.
    if (m_status != EPingStatus::Idle) {
        abort();
        return;
    }
    ui.textExecResult->clear();
    if (ui.radioButtonIpAddr->isChecked()) {
        const QString address = RowText(ui.lineEditIpAddr1, ui.lineEditIpAddr2, ui.lineEditIpAddr3, ui.lineEditIpAddr4);
        // A single address is passed as both ends of the run; the empty second argument is not
        // parsed in this mode.
        if (ipAddrCheck(EPingStatus::Single, address, QString()))
            start(EPingStatus::Single, address, address);
        else
            ui.textExecResult->setPlainText(getString(ETranslationStringIndex::InvalidAddress));
        return;
    }
    // Reset before start(), which shows the first progress text at once.
    m_rangeDone = 0;
    const QString first = RowText(ui.lineEditIpAddrStart1, ui.lineEditIpAddrStart2, ui.lineEditIpAddrStart3,
                                  ui.lineEditIpAddrStart4);
    const QString last =
        RowText(ui.lineEditIpAddrEnd1, ui.lineEditIpAddrEnd2, ui.lineEditIpAddrEnd3, ui.lineEditIpAddrEnd4);
    if (ipAddrCheck(EPingStatus::Range, first, last))
        start(EPingStatus::Range, first, last);
    else
        ui.textExecResult->setPlainText(getString(ETranslationStringIndex::InvalidAddress));
}

void PingSendDialog::onNetworkSearch()
{
    if (m_status != EPingStatus::Idle) {
        abort();
        return;
    }
    if (!m_searchable)
        return;
    ui.textExecResult->clear();
    m_searchDone = 0;
    start(EPingStatus::NetworkSearch, m_searchStart, m_searchEnd);
}

void PingSendDialog::start(EPingStatus mode, const QString &first, const QString &last)
{
    // The number tells this run from earlier ones, so an end report still queued from an old run
    // cannot stop the new one.
    ++m_run;
    SetStatus(mode);
    // The order matters: the first call puts the plain targets in both labels, the second replaces
    // the active one by its progress, such as "0 / 254 (0%)".
    FinshCountClear();
    FinshCountUpdate();
    m_collector = new CPingCollectorThread(m_host.PingToolRunner(), this);
    connect(this, &PingSendDialog::signalStop, m_collector, &CPingCollectorThread::slotStop);
    connect(this, &PingSendDialog::signalSetPingData, m_collector, &CPingCollectorThread::slotSetPingData);
    connect(m_collector, &CPingCollectorThread::signalPingDoneOne, this, &PingSendDialog::slotPingDoneOne);
    connect(m_collector, &CPingCollectorThread::signalPingDoneAll, this, &PingSendDialog::slotPingDoneAll);
    // The run's data is the collector's before its thread starts reading it.
    emit signalSetPingData(QVariant::fromValue(mode), first, last);
    m_collector->start(QThread::InheritPriority);
}

void PingSendDialog::abort()
{
    if (m_collector) {
        // Emitted while the connection still stands; after the disconnect below the stop would not
        // reach the collector.
        emit signalStop();
        disconnect(this, nullptr, m_collector, nullptr);
        disconnect(m_collector, nullptr, this, nullptr);
        // The cleared parent keeps the dialog's destructor from deleting a collector whose thread
        // may still be running.
        QvzRetireWorker<CPingCollectorThread>(m_collector, 0,
                                              [](CPingCollectorThread *collector) { collector->setParent(nullptr); });
    }
    // Opens the form for the next run. The count labels are not touched, so the last progress
    // stays readable.
    SetStatus(EPingStatus::Idle);
}

void PingSendDialog::slotPingDoneAll()
{
    // The collector is inside its own emit: it is ended once that has returned, and
    // only if it still serves the run that reported.
    QMetaObject::invokeMethod(
        this,
        [this, run = m_run] {
            // If run 3 reports its end and the user stops it and starts run 4 before this call is
            // delivered, 3 differs from 4 and the new run goes on.
            if (run == m_run && m_status != EPingStatus::Idle)
                abort();
        },
        Qt::QueuedConnection);
}

void PingSendDialog::slotPingDoneOne(QString result, QString ipAddr, bool replied)
{
    // The counters stop at their targets, so the progress cannot pass 100 percent. A single ping
    // is not counted.
    if (m_status == EPingStatus::NetworkSearch && m_searchDone < m_searchTarget)
        ++m_searchDone;
    else if (m_status == EPingStatus::Range && m_rangeDone < m_rangeTarget)
        ++m_rangeDone;
    FinshCountUpdate();
    const QString text = QvzPingResultText(m_status, result, replied);
    // The address has been counted already; only its line is left out.
    if (text.isNull())
        return;
    const QFontMetrics metrics(ui.textExecResult->font());
    // The column is measured in pixels, because in a proportional font the same number of
    // characters gives different widths. Blanks are added until the address is at least as wide as
    // the sample, so the colons roughly line up.
    const int width = metrics.horizontalAdvance(QStringLiteral("255.255.255.255"));
    QString padded = ipAddr;
    while (metrics.horizontalAdvance(padded) < width)
        padded += QLatin1Char(' ');
    ui.textExecResult->appendPlainText(padded + text);
}

void PingSendDialog::FinshCountClear()
{
    // A target of 0 means that no valid range is known, and the label is left empty.
    ui.labelIpAddrCount->setText(m_rangeTarget > 0 ? QStringLiteral("%1").arg(m_rangeTarget) : QString());
    ui.labelSearchCount->setText(m_searchTarget > 0 && m_searchable ? QStringLiteral("%1").arg(m_searchTarget)
                                                                    : QString());
}

void PingSendDialog::FinshCountUpdate()
{
    const auto show = [](QLabel *label, qint64 done, qint64 target) {
        // A zero target is skipped, which also avoids dividing by it. The percentage is rounded
        // down: 127 of 254 gives 50%, and 253 of 254 still shows 99%.
        if (target > 0 && target >= done)
            label->setText(QStringLiteral("%1 / %2 (%3%)").arg(done).arg(target).arg(done * 100 / target));
    };
    if (m_status == EPingStatus::Range)
        show(ui.labelIpAddrCount, m_rangeDone, m_rangeTarget);
    else if (m_status == EPingStatus::NetworkSearch)
        show(ui.labelSearchCount, m_searchDone, m_searchTarget);
}

void PingSendDialog::onRejected()
{
    // abort() sets the status to Idle, so it is called only for a real run; otherwise closing
    // would turn the status for a missing IPv4 address into an idle one. The run is stopped before
    // the host hears of the closing.
    if (m_status == EPingStatus::Single || m_status == EPingStatus::Range || m_status == EPingStatus::NetworkSearch)
        abort();
    m_host.PingToolClosed();
}
