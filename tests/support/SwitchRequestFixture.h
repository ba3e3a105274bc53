#pragma once
// One engine on the fake capture backend with a scripted switch behind it, for tables
// of (request, switch reply) -> (requests sent, output, result).
//
// A row's call gets the engine and the switch's MAC and writes its output into a
// QVariant; outputs start from a sentinel, so a row can tell "left alone" from a value.

#include "support/FakeModelRegistry.h"
#include "support/FakeSwitchReplies.h"
#include "support/FakeWinPcap.h"
#include "support/WindowThreadPart.h"
#include "protocol/engine/CWinPcapController.h"

#include <QByteArray>
#include <QMetaType>
#include <QVariant>

#include <functional>
#include <memory>

namespace SwitchRequestTest {

inline const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
inline const QByteArray kSwitchMac = QByteArray::fromHex("00a0de010203");

// Catalogue indexes by the command set they bring.
constexpr int kSet0 = 14;  // JXQ4700-8G: mirroring destination default 8
constexpr int kSet0Dest24 = 15; // JXQ4700-24G: mirroring destination default 24
constexpr int kSet1 = 16;  // JXQ4700-8POE: most settings, PoE status, fans, VLAN registers
constexpr int kSet2 = 57;  // an access point: wireless modules, register numbers, address
constexpr int kSet3 = 25;  // JXQ4800-8G: neither restart nor cold start
constexpr int kSet7 = 10;  // JXQ4610-5G: cold start
constexpr int kSet10 = 7;  // JXQ4600-24G: link aggregation, combo ports
constexpr int kSet19 = 24; // JXQ4721P-10NT: SFP power, VLAN ID lists, address, PoE start/stop

// Sentinels written before a call: a row expecting one saw its output left alone.
constexpr int kUntouched = -7;

using Call = std::function<quint32(CWinPcapController &, const unsigned char *, QVariant &)>;

inline const unsigned char *Raw(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

// Built and started on the window's thread as the facade's start does it, opened as
// the facade's interface worker opens it, asked from the calling thread, and taken
// down as at the program's end (WindowThreadPart.h).
struct Engine {
    FakeWinPcapBackend backend;
    FakeModelRegistry models;
    FakeSwitchReplies sw{backend};
    QvzWindowThreadPart<CWinPcapController> ctl;

    explicit Engine(int model = kSet1)
    {
        models.SetDefaultModel(model);
        ctl = QvzMakeOnWindowThread<CWinPcapController>(&backend, &models);
        QvzOnWindowThread([this] {
            ctl->SetModelRegistry(&models);
            ctl->SetAddressSource([] { return QStringList(); });
            ctl->Initialize();
        });
        ctl->OpenDevice(QStringLiteral("fake0"), kOwnMac);
        QvzOnWindowThread([this] { ctl->Start(); });
    }
    ~Engine() { ctl->Terminate(); }
};

} // namespace SwitchRequestTest

Q_DECLARE_METATYPE(SwitchRequestTest::Call)
