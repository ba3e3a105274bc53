/*
 * Lets the user choose how one agent gets its IP address and sends that choice to it. The
 * constructor builds the form, fills in the setting as read and then wires the signals; the radio
 * buttons switch the octet fields on and off, and a key filter moves the focus between them. OK
 * runs SetIpAddr, which copies the fields, hands the call to m_requests and returns at once. The
 * answer arrives in ChangeAnswered, which warns and leaves the dialog open, or announces the
 * address and accepts. reject cuts this path short while a request is out.
 */
#include "IpAddrSetDialog.h"

#include "AgentDialogShared.h"
#include "IQvzAgentDialogsHost.h"

#include "common/QvzConvert.h"
#include "facade/IQvzNetworkController.h"
#include "views/QvzUserDialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

ipaddrsetdialog::ipaddrsetdialog(const unsigned char *mac, bool dhcp, const QString &address, const QString &mask,
                                 int vlanNumber, IQvzAgentDialogsHost &host, IQvzNetworkController &facade,
                                 QWidget *parent)
    : QDialog(parent), m_host(host), m_facade(facade), m_mac(QvzAgentMac(mac)), m_vlanNumber(vlanNumber)
{
    // The form has to exist first: everything below works on its widgets and on the title it sets.
    BuildForm();
    label_2->setMinimumWidth(110);
    // The bare title from BuildForm gets the agent's tree label behind it in brackets.
    setWindowTitle(QStringLiteral("%1-[%2]").arg(windowTitle(), m_host.TreeLabel(m_mac)));

    if (dhcp) {
        // The toggled signals are not connected yet, so checking a button leaves the octet fields
        // alone and both branches set their state themselves.
        radioButtonDHCP->setChecked(true);
        DispIPAddressSetting(false);
    } else {
        radioButtonNoDHCP->setChecked(true);
        DispIPAddressSetting(true);
        // A text of another number of parts leaves its four fields empty.
        const QStringList addressParts = address.split(QLatin1Char('.'));
        if (addressParts.size() == 4) {
            for (int i = 0; i < 4; ++i)
                IPAddrLineEditList.at(i)->setText(addressParts.at(i));
        }
        const QStringList maskParts = mask.split(QLatin1Char('.'));
        if (maskParts.size() == 4) {
            for (int i = 0; i < 4; ++i)
                SubnetLineEditList.at(i)->setText(maskParts.at(i));
        }
    }

    // Connected after the fields are filled, so filling them moves no focus.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &ipaddrsetdialog::on_okbtn_clicked);
    // reject is virtual, so Cancel lands in this class's override and ends a request that is still
    // out.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(radioButtonDHCP, &QRadioButton::toggled, this, &ipaddrsetdialog::on_radioButtonDHCP_toggled);
    connect(radioButtonNoDHCP, &QRadioButton::toggled, this, &ipaddrsetdialog::on_radioButtonNoDHCP_toggled);
    // Address and mask fields get the same wiring, which is why one slot and one filter serve all
    // eight. The validator keeps letters out but lets an unfinished text stand, an empty one
    // included, so a field can still be empty when OK is pressed.
    for (QLineEdit *field : IPAddrLineEditList + SubnetLineEditList) {
        connect(field, &QLineEdit::textChanged, this, &ipaddrsetdialog::on_lineEditIpSubnet_textChanged);
        field->setValidator(new QIntValidator(0, 255, this));
        field->installEventFilter(this);
    }
}

ipaddrsetdialog::~ipaddrsetdialog()
{
    // The fields and the button box are children, deleted by the base destructor after this
    // class's own members are gone. Their signals and key events are cut here, so none of them
    // calls into a dialog that is half destroyed.
    buttonBox->disconnect(this);
    for (QLineEdit *field : IPAddrLineEditList + SubnetLineEditList) {
        field->disconnect(this);
        field->removeEventFilter(this);
    }
    // The lists do not own the fields; clearing them only drops the pointers.
    IPAddrLineEditList.clear();
    SubnetLineEditList.clear();
}

void ipaddrsetdialog::BuildForm()
{
    setObjectName(QStringLiteral("ipaddrsetdialog"));
    setWindowTitle(tr("IPアドレス設定"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    resize(355, 240);
    setMinimumSize(355, 240);

    auto *outer = new QVBoxLayout(this);
    groupBoxIPAddressSet = new QGroupBox(tr("IPアドレス設定"), this);
    groupBoxIPAddressSet->setObjectName(QStringLiteral("groupBoxIPAddressSet"));
    groupBoxIPAddressSet->setMinimumSize(337, 180);
    outer->addWidget(groupBoxIPAddressSet);

    auto *groupLayout = new QVBoxLayout(groupBoxIPAddressSet);
    radioButtonDHCP = new QRadioButton(tr("IPアドレスを自動的に取得する"), groupBoxIPAddressSet);
    radioButtonDHCP->setObjectName(QStringLiteral("radioButtonDHCP"));
    groupLayout->addWidget(radioButtonDHCP);

    auto *grid = new QGridLayout;
    groupLayout->addLayout(grid);
    radioButtonNoDHCP = new QRadioButton(tr("次のIPアドレスを使う"), groupBoxIPAddressSet);
    radioButtonNoDHCP->setObjectName(QStringLiteral("radioButtonNoDHCP"));
    grid->addWidget(radioButtonNoDHCP, 0, 0, 1, 3);
    auto *note = new QLabel(tr("※PC自体のサブネットと同じサブネットにする必要があります"), groupBoxIPAddressSet);
    note->setObjectName(QStringLiteral("label_4"));
    note->setWordWrap(true);
    grid->addWidget(note, 1, 1, 1, 2);
    grid->addItem(new QSpacerItem(16, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), 2, 0);

    auto *addressLabel = new QLabel(tr("IPアドレス："), groupBoxIPAddressSet);
    addressLabel->setObjectName(QStringLiteral("label"));
    addressLabel->setMinimumWidth(85);
    grid->addWidget(addressLabel, 2, 1);
    label_2 = new QLabel(tr("サブネットマスク："), groupBoxIPAddressSet);
    label_2->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(label_2, 3, 1);

    // Builds one row of four octet fields with dots between them and appends the fields to the
    // given list. The widgets are children of groupBoxIPAddressSet, so the box must exist before
    // the lambda is called.
    const auto octetRow = [this](const QString &stem, const QStringList &dotNames, QList<QLineEdit *> &fields) {
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                auto *dot = new QLabel(QStringLiteral("."), groupBoxIPAddressSet);
                // The dot in front of field i, counted from 0, takes name i - 1: fields 1 to 3 use
                // names 0 to 2, so dotNames needs three entries.
                dot->setObjectName(dotNames.at(i - 1));
                row->addWidget(dot);
            }
            auto *field = new QLineEdit(groupBoxIPAddressSet);
            field->setObjectName(stem + QString::number(i + 1));
            field->setMaxLength(3);
            field->setAlignment(Qt::AlignCenter);
            field->setInputMask(QString());
            field->setMaximumWidth(40);
            row->addWidget(field);
            // Appended from left to right: the constructor and SetIpAddr take list position 0 as
            // the first octet.
            fields.append(field);
        }
        return row;
    };
    grid->addLayout(octetRow(QStringLiteral("lineEditIpAddr"),
                             {QStringLiteral("label_3"), QStringLiteral("label_5"), QStringLiteral("label_6")},
                             IPAddrLineEditList),
                    2, 2);
    grid->addLayout(octetRow(QStringLiteral("lineEditSubnet"),
                             {QStringLiteral("label_7"), QStringLiteral("label_8"), QStringLiteral("label_9")},
                             SubnetLineEditList),
                    3, 2);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(true);
    outer->addWidget(buttonBox);

    // Chains the widgets pair by pair: DHCP, fixed address, the four address fields, the four mask
    // fields, OK, Cancel. FocusNeighbour walks this same order, so a change here also changes
    // where the period, Backspace and arrow keys lead.
    QWidget *previous = radioButtonDHCP;
    const QList<QWidget *> order = QList<QWidget *>{radioButtonNoDHCP}
        + QList<QWidget *>(IPAddrLineEditList.begin(), IPAddrLineEditList.end())
        + QList<QWidget *>(SubnetLineEditList.begin(), SubnetLineEditList.end())
        + QList<QWidget *>{buttonBox->button(QDialogButtonBox::Ok), buttonBox->button(QDialogButtonBox::Cancel)};
    for (QWidget *next : order) {
        setTabOrder(previous, next);
        previous = next;
    }
    QvzFitDialog(this, 355, 240);
}

// Disabling also takes the fields out of the key navigation, because FocusNeighbour passes over
// disabled widgets.
void ipaddrsetdialog::DispIPAddressSetting(bool enable)
{
    for (QLineEdit *field : IPAddrLineEditList + SubnetLineEditList)
        field->setEnabled(enable);
}

void ipaddrsetdialog::on_radioButtonDHCP_toggled(bool) {}

// The two radio buttons share a parent and so exclude each other: choosing DHCP unchecks this one,
// and the slot runs with false. That is how one slot covers both directions.
void ipaddrsetdialog::on_radioButtonNoDHCP_toggled(bool checked)
{
    DispIPAddressSetting(checked);
}

void ipaddrsetdialog::on_lineEditIpSubnet_textChanged(const QString &text)
{
    // A full octet goes on to the next field (after address field 4, mask field 1).
    auto *field = qobject_cast<QWidget *>(sender());
    // The length decides, not the value: "10" waits for a period or Tab, "100" moves on at once.
    // The tab focus reason makes a line edit select its text, so the next digit typed replaces the
    // octet there.
    if (field && text.size() == 3) {
        if (QWidget *next = FocusNeighbour(field, true))
            next->setFocus(Qt::TabFocusReason);
    }
}

QWidget *ipaddrsetdialog::FocusNeighbour(QWidget *from, bool forward) const
{
    QWidget *widget = from;
    // The chain is a ring through every widget of the dialog; one turn is enough.
    for (int guard = 0; guard < 256; ++guard) {
        widget = forward ? widget->nextInFocusChain() : widget->previousInFocusChain();
        // Back at the start means that no other widget can take the focus. The callers test for
        // null and then leave the focus where it is.
        if (!widget || widget == from)
            return nullptr;
        // The dialog is itself a link in the ring; it is stepped over, not taken as the end.
        if (widget->isWindow())
            continue;
        // The same conditions the Tab key asks for, so with DHCP chosen the disabled octets are
        // skipped.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(this))
            return widget;
    }
    return nullptr;
}

bool ipaddrsetdialog::eventFilter(QObject *watched, QEvent *event)
{
    // The mask fields get the same keys as the address fields: the user moves through
    // the eight octets alike.
    if (event->type() == QEvent::KeyPress) {
        // The handler's result goes back to Qt: true keeps the key from the field, false lets the
        // field treat it as usual.
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (field && (IPAddrLineEditList.contains(field) || SubnetLineEditList.contains(field)))
            return on_lineEditIpSubnet_KeyPress(watched, event);
    }
    return QDialog::eventFilter(watched, event);
}

// Runs before the field sees the key, so the length and cursor position read here are those from
// before the key takes effect.
bool ipaddrsetdialog::on_lineEditIpSubnet_KeyPress(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const int length = field->text().size();
    const int position = field->cursorPosition();

    // An integer validator accepts a leading plus sign, so the key is swallowed before it gets to
    // the field.
    if (key->key() == Qt::Key_Plus)
        return true;
    // A period ends the octet as it does in a written address. It is consumed even when there is
    // no next field, so no dot is typed.
    if (key->key() == Qt::Key_Period) {
        if (QWidget *next = FocusNeighbour(field, true))
            next->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Backspace in an empty field deletes across the dot: with "168" in the previous field, the
    // focus goes there and "16" is left, the cursor behind the 6. The shortened text has at most
    // two characters, so the text-changed slot does not throw the focus forward again. From the
    // first address field the neighbour is a radio button, which only takes the focus.
    if (key->key() == Qt::Key_Backspace && length == 0) {
        if (QWidget *previous = FocusNeighbour(field, false)) {
            previous->setFocus(Qt::BacktabFocusReason);
            auto *edit = qobject_cast<QLineEdit *>(previous);
            if (edit && !edit->text().isEmpty()) {
                edit->setText(edit->text().chopped(1));
                edit->setCursorPosition(edit->text().size());
            }
        }
        return true;
    }
    // Right leaves the field only from the end of its text; elsewhere the field moves its own
    // cursor. Placing the cursor at 0 also clears the selection made by the tab focus reason, so
    // the step looks like crossing the dot.
    if (key->key() == Qt::Key_Right && (length == 0 || position == length)) {
        if (QWidget *next = FocusNeighbour(field, true)) {
            next->setFocus(Qt::TabFocusReason);
            if (auto *edit = qobject_cast<QLineEdit *>(next))
                edit->setCursorPosition(0);
        }
        return true;
    }
    // The mirror case: from the start of a field the cursor goes to the end of the previous one.
    if (key->key() == Qt::Key_Left && position == 0) {
        if (QWidget *previous = FocusNeighbour(field, false)) {
            previous->setFocus(Qt::BacktabFocusReason);
            if (auto *edit = qobject_cast<QLineEdit *>(previous))
                edit->setCursorPosition(edit->text().size());
        }
        return true;
    }
    return false;
}

void ipaddrsetdialog::on_okbtn_clicked()
{
    // SetIpAddr makes no such check itself, so any other caller has to ask ChangeOut first.
    if (ChangeOut())
        return;
    SetIpAddr();
}

void ipaddrsetdialog::reject()
{
    // Cancel and Escape end the wait for an agent that does not answer at once: the user
    // is not held for the request's every attempt, and no further attempt goes out. The
    // first may have reached the agent already; the user is told so, and the monitor
    // shows the address it reports.
    const bool out = ChangeOut();
    // Pending is read above, before Cancel ends the request it counts. Without a request out, this
    // result goes unused.
    const bool mayHaveReached = m_requests.Cancel();
    // The dialog closes before the warning appears, so the box below belongs to the parent widget
    // instead of this one.
    QDialog::reject();
    if (!out)
        return;
    qCDebug(lcAgentDialogs, "[%s][%d] SetIPAddress: cancelled while the agent was asked", "reject", __LINE__);
    // ChangeAnswered does not run for a cancelled request, so OK is switched on here for a dialog
    // that is shown again.
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    if (mayHaveReached)
        QvzUserDialogs().ShowMessageBox(parentWidget(), QMessageBox::Warning, tr("警告"),
                                        tr("IPアドレスの設定は取り消しましたが、機器に届いている可能性があります。"),
                                        QMessageBox::Ok);
}

void ipaddrsetdialog::SetIpAddr()
{
    // With DHCP both texts go out empty and the octets left in the disabled fields are ignored.
    const bool dhcp = radioButtonDHCP->isChecked();
    QString address;
    QString mask;
    if (!dhcp) {
        // As typed: the facade validates and refuses what is not an address or a mask.
        QStringList parts;
        // Empty fields are joined like the others: four of them give "...", which is left to the
        // facade to refuse.
        for (const QLineEdit *field : IPAddrLineEditList)
            parts.append(field->text());
        address = parts.join(QLatin1Char('.'));
        parts.clear();
        for (const QLineEdit *field : SubnetLineEditList)
            parts.append(field->text());
        mask = parts.join(QLatin1Char('.'));
    }

    // The worker gets copies and a pointer to the facade, nothing of the dialog, so it may still
    // be running after the dialog has closed. The facade has to outlive it.
    IQvzNetworkController *facade = &m_facade;
    const QByteArray mac = m_mac;
    const int vlanNumber = m_vlanNumber;
    const std::string addressText = address.toStdString();
    const std::string maskText = mask.toStdString();
    // OK is off until the agent answers, so one OK sends once; Cancel stays on.
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    // The address goes along to the answer handler because the fields stay editable while the
    // agent is asked: what is announced is what was sent, not what the fields show by then.
    m_requests.Send(
        [facade, mac, addressText, maskText, vlanNumber, dhcp] {
            const CQvzUserRequest user; // the dialog waits for it: before the monitor's polls
            return facade->SetIPAddress(reinterpret_cast<const unsigned char *>(mac.constData()), addressText,
                                        maskText, vlanNumber, dhcp);
        },
        [this, address](quint32 result) { ChangeAnswered(address, result); });
}

void ipaddrsetdialog::ChangeAnswered(const QString &address, quint32 result)
{
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    // Zero is success. Any other code goes to the log in hexadecimal, and returning without accept
    // leaves the fields as typed, with OK on for another try.
    if (result != 0) {
        qCDebug(lcAgentDialogs).noquote() << QStringLiteral("[%1][%2] SetIPAddress 0x%3")
                                                 .arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__).arg(result, 0, 16);
        QvzUserDialogs().ShowMessageBox(this, QMessageBox::Warning, tr("警告"), tr("IPアドレスの設定に失敗しました。"),
                                        QMessageBox::Ok);
        return;
    }

    m_host.UpdateRequestModelDetailInfo();
    QvzUserDialogs().ShowMessageBox(this, QMessageBox::Information, QStringLiteral("Korvane Meshlook"),
                                    tr("IPアドレスを設定しました。"), QMessageBox::Ok);

    // With DHCP the address is unknown until the agent has one: a null text.
    QString announced;
    QByteArray bytes;
    // Only a text that converts is announced, in the display form made from its bytes; otherwise
    // the announcement carries the null text.
    if (QVZCMN_ChgIpAddrStrToByteArray(address.toStdString(), &bytes) == 0)
        announced = QVZCMN_ConvertIpAddress4Display(bytes);
    m_host.EmitIpAddrSettingChange(m_mac, announced);
    // Accepting ends the Exec in SlaveSettingDialog::on_pushButtonIPSetting_clicked, which then
    // reads the address from the agent again.
    accept();
}
