#pragma once
// A panel for the factory inspection of JXQ4610 switches: the system MAC and serial
// number of the switch under test and five buttons for the LED test patterns. No
// part of the program opens it; the facade's request it makes sends nothing.
// The pattern request goes out from a worker and its result is kept when it arrives:
// the panel keeps answering while the switch is silent.

#include "common/QvzRequestSender.h"
#include "facade/IQvzNetworkController.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

enum EFactoryTestStringIndex : int {
    FACTORYTEST_STRING_GET_FAILED = 0,
    FACTORYTEST_STRING_DEVICE_SETTING = 1,
    FACTORYTEST_STRING_FACTORY_TEST = 2,
};

class CFactoryTest : public QWidget
{
    Q_OBJECT

public:
    // `unused` is not read; `facade` answers the LED requests (null: they do nothing).
    CFactoryTest(const QByteArray &unused, IQvzNetworkController *facade, QWidget *parent = nullptr);

    void showWindow() {}
    static QString getString(EFactoryTestStringIndex index);

    void SetTargetMacAddr(const unsigned char *mac);
    QByteArray GetTargetMacAddr() const;
    void SetSystemMacAddr(const QByteArray &mac);
    QByteArray GetSystemMacAddr() const { return m_systemMac; }
    void SetSerialNo(const QString &serial);
    QString GetSerialNo() const { return m_serialNo; }
    // The facade's result of the last button answered, 0 before any.
    quint32 LastResult() const { return m_lastResult; }
    // Pattern requests sent and not yet answered.
    int RequestsOut() const { return m_requests.Pending(); }

public slots:
    void on_FactTestLEDNormal() { SetPattern(0); }
    void on_FactTestLEDGreen() { SetPattern(1); }
    void on_FactTestLEDAmber() { SetPattern(2); }
    void on_FactTestLEDMIX() { SetPattern(3); }
    void on_FactTestLEDOFF() { SetPattern(4); }

private:
    void SetPattern(int pattern);

    IQvzNetworkController *m_facade;
    unsigned char m_targetMac[6] = {};
    QByteArray m_systemMac;
    QString m_serialNo;
    quint32 m_lastResult = 0;
    QLineEdit *m_systemMacField = nullptr;
    QLineEdit *m_serialField = nullptr;
    // Last member: it goes first, so no answer arrives to a panel being taken down.
    CQvzRequestSender m_requests;
};
