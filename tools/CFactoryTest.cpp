/*
 * Builds a small panel with two read-only fields and a row of buttons, and turns a button press
 * into an LED request. A press goes through its slot to SetPattern, which hands the facade call to
 * a request sender and stores the result when it comes back. The setters keep the raw values for
 * the getters and show a readable form, or a failure text when the value is empty.
 */
#include "CFactoryTest.h"

#include "common/QvzConvert.h"
#include "facade/IQvzNetworkController.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

CFactoryTest::CFactoryTest(const QByteArray &, IQvzNetworkController *facade, QWidget *parent)
    : QWidget(parent), m_facade(facade)
{
    setObjectName(QStringLiteral("CFactoryTest"));
    setWindowTitle(getString(FACTORYTEST_STRING_FACTORY_TEST));
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QFormLayout;
    m_systemMacField = new QLineEdit(this);
    m_systemMacField->setObjectName(QStringLiteral("systemMacAddr"));
    m_systemMacField->setReadOnly(true);
    m_serialField = new QLineEdit(this);
    m_serialField->setObjectName(QStringLiteral("serialNo"));
    m_serialField->setReadOnly(true);
    fields->addRow(QStringLiteral("System MAC"), m_systemMacField);
    fields->addRow(QStringLiteral("Serial No."), m_serialField);
    layout->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    // One row per button. The slot is a member function pointer, so a misspelt handler fails to
    // compile instead of failing at run time.
    const struct {
        const char *name;
        const char *text;
        void (CFactoryTest::*slot)();
    } patterns[] = {
        {"FactTestLEDNormal", "Normal", &CFactoryTest::on_FactTestLEDNormal},
        {"FactTestLEDGreen", "Green", &CFactoryTest::on_FactTestLEDGreen},
        {"FactTestLEDAmber", "Amber", &CFactoryTest::on_FactTestLEDAmber},
        {"FactTestLEDMIX", "Mix", &CFactoryTest::on_FactTestLEDMIX},
        {"FactTestLEDOFF", "Off", &CFactoryTest::on_FactTestLEDOFF},
    };
    for (const auto &pattern : patterns) {
        auto *button = new QPushButton(QLatin1String(pattern.text), this);
        button->setObjectName(QLatin1String(pattern.name));
        connect(button, &QPushButton::clicked, this, pattern.slot);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // Run with empty values so that both fields show the failure text until real data is set. This
    // has to come after the fields are created, because both setters write to them.
    SetSystemMacAddr(QByteArray());
    SetSerialNo(QString());
}

QString CFactoryTest::getString(EFactoryTestStringIndex index)
{
    // The cases have no default, so a compiler can warn about a new enumerator left out. An int
    // cast to a value outside the enum falls through to the empty string.
    switch (index) {
    case FACTORYTEST_STRING_GET_FAILED:
        return QCoreApplication::translate("CFactoryTest", "取得失敗");
    case FACTORYTEST_STRING_DEVICE_SETTING:
        return QCoreApplication::translate("CFactoryTest", "機器設定");
    case FACTORYTEST_STRING_FACTORY_TEST:
        return QCoreApplication::translate("CFactoryTest", "工場検査");
    }
    return QString();
}

void CFactoryTest::SetTargetMacAddr(const unsigned char *mac)
{
    // Null leaves the earlier address in place. Any other pointer must lead to at least six
    // readable bytes.
    if (mac)
        memcpy(m_targetMac, mac, sizeof m_targetMac);
}

QByteArray CFactoryTest::GetTargetMacAddr() const
{
    return QByteArray(reinterpret_cast<const char *>(m_targetMac), sizeof m_targetMac);
}

void CFactoryTest::SetSystemMacAddr(const QByteArray &mac)
{
    // The raw bytes are kept for GetSystemMacAddr; only the field gets the converted text.
    m_systemMac = mac;
    m_systemMacField->setText(mac.isEmpty() ? getString(FACTORYTEST_STRING_GET_FAILED)
                                            : QVZCMN_ConvertMACAddress4Display(mac));
}

void CFactoryTest::SetSerialNo(const QString &serial)
{
    m_serialNo = serial;
    m_serialField->setText(serial.isEmpty() ? getString(FACTORYTEST_STRING_GET_FAILED) : serial);
}

void CFactoryTest::SetPattern(int pattern)
{
    if (!m_facade)
        return;
    // The facade pointer and the address are copied so that the worker's lambda does not touch the
    // panel. A later SetTargetMacAddr does not alter a request already sent. The facade itself is
    // not copied and has to live until the request has run.
    IQvzNetworkController *facade = m_facade;
    const QByteArray target = GetTargetMacAddr();
    m_requests.Send(
        [facade, target, pattern] {
            // Has to stay a named local: it lives until the return expression has been evaluated,
            // and so covers the whole facade call.
            const CQvzUserRequest user; // the user waits for it: before the monitor's polls
            return facade->SetJXQ4610FactoryLED(static_cast<eFactTest_LedPattern>(pattern),
                                                reinterpret_cast<const unsigned char *>(target.constData()));
        },
        [this](quint32 result) { m_lastResult = result; });
}
