// The numbers that have nothing to end or to test again. Their handlers exist so
// that every event number has its clearing and its re-check by name; the two
// dispatchers answer 0 for these numbers themselves and do not call them.

#include "CNetworkEventHandlers.h"

// Events that never leave a caution or an open condition behind: a one-off report,
// the good state a caution ends with, or a condition another number ends.
#define QVZ_NOTHING_TO_CLEAR(Name)                                                                                    \
    quint32 CNetworkEventHandlers::Name(const QByteArray &, quint32, quint32)                                         \
    {                                                                                                                 \
        return 0;                                                                                                     \
    }

// Each line expands to a full member definition, so the class must declare the name with the same
// three parameters, and no semicolon is needed. The answer 0 means no change bit, so joining it
// with other results by | alters nothing. This list and the re-check list below differ on purpose
// of content: SfpRecvUnder and LinkUpTrap appear only below, since a number with nothing to test
// again may still have something to end. When a number gains real clearing, its line must go from
// here, or the member is defined twice.
QVZ_NOTHING_TO_CLEAR(DeleteEventNone)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapTerminate)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapSupply0)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapSupply1)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapSupply2)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapSupply3)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapSupply4)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapSupply5)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapSupply6)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapSupply7)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapSupply8)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapClassFailure)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapForcedTerminate)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapOverTemp)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapFanLock)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapPowerFailure)
QVZ_NOTHING_TO_CLEAR(DeleteEventBkupTrapActive)
QVZ_NOTHING_TO_CLEAR(DeleteEventLinkDownTrap)
QVZ_NOTHING_TO_CLEAR(DeleteEventSnapMatchOk)
QVZ_NOTHING_TO_CLEAR(DeleteEventSnapFileCreateStart)
QVZ_NOTHING_TO_CLEAR(DeleteEventSnapFileComplete)
QVZ_NOTHING_TO_CLEAR(DeleteEventSnapFileCreateStop)
QVZ_NOTHING_TO_CLEAR(DeleteEventSnapFileCreateFail)
QVZ_NOTHING_TO_CLEAR(DeleteEventDanteWordClkLocked)
QVZ_NOTHING_TO_CLEAR(DeleteEventDantePrimaryActive)
QVZ_NOTHING_TO_CLEAR(DeleteEventDanteSecondaryActive)
QVZ_NOTHING_TO_CLEAR(DeleteEventSfpRecvNormal)
QVZ_NOTHING_TO_CLEAR(DeleteEventQosRecvNormal)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeTrapOverGuardBand)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeSupplyOver)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeSupplyStopped)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeSupplyStarted)
QVZ_NOTHING_TO_CLEAR(DeleteEventPoeSupplyTotalOver)

#undef QVZ_NOTHING_TO_CLEAR

// Cautions the switch is not asked about again and the tree does not decide: they
// last until another report, the link test or an operation ends them; the other
// numbers never leave a caution.
#define QVZ_NOTHING_TO_CHECK(Name)                                                                                    \
    quint32 CNetworkEventHandlers::Name(const QByteArray &, quint32, quint32)                                         \
    {                                                                                                                 \
        return 0;                                                                                                     \
    }

QVZ_NOTHING_TO_CHECK(CheckEventNone)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapTerminate)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapSupply0)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapSupply1)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapSupply2)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapSupply3)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapSupply4)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapSupply5)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapSupply6)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapSupply7)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapSupply8)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapClassFailure)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapForcedTerminate)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapOverTemp)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapFanLock)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapPowerFailure)
QVZ_NOTHING_TO_CHECK(CheckEventBkupTrapActive)
QVZ_NOTHING_TO_CHECK(CheckEventLinkUpTrap)
QVZ_NOTHING_TO_CHECK(CheckEventLinkDownTrap)
QVZ_NOTHING_TO_CHECK(CheckEventSnapMatchOk)
QVZ_NOTHING_TO_CHECK(CheckEventSnapMatchPortUnMatch)
QVZ_NOTHING_TO_CHECK(CheckEventSnapMatchModelUnMatch)
QVZ_NOTHING_TO_CHECK(CheckEventSnapMatchUnknow)
QVZ_NOTHING_TO_CHECK(CheckEventSnapMathcLack)
QVZ_NOTHING_TO_CHECK(CheckEventSnapFileNone)
QVZ_NOTHING_TO_CHECK(CheckEventSnapFileCreateStart)
QVZ_NOTHING_TO_CHECK(CheckEventSnapFileComplete)
QVZ_NOTHING_TO_CHECK(CheckEventSnapFileCreateStop)
QVZ_NOTHING_TO_CHECK(CheckEventSnapFileCreateFail)
QVZ_NOTHING_TO_CHECK(CheckEventSnapFileReadFormatFail)
QVZ_NOTHING_TO_CHECK(CheckEventSnapFileReadIllegalValue)
QVZ_NOTHING_TO_CHECK(CheckEventSnapFileReadOverlapValue)
QVZ_NOTHING_TO_CHECK(CheckEventLabelFileReadFormatFail)
QVZ_NOTHING_TO_CHECK(CheckEventLabelFileReadIllegalValue)
QVZ_NOTHING_TO_CHECK(CheckEventLabelFileReadOverlapValue)
QVZ_NOTHING_TO_CHECK(CheckEventDanteWordClkUnlocked)
QVZ_NOTHING_TO_CHECK(CheckEventDanteWordClkLocked)
QVZ_NOTHING_TO_CHECK(CheckEventDantePrimaryNoneActive)
QVZ_NOTHING_TO_CHECK(CheckEventDanteSecondaryNoneActive)
QVZ_NOTHING_TO_CHECK(CheckEventDantePrimaryActive)
QVZ_NOTHING_TO_CHECK(CheckEventDanteSecondaryActive)
QVZ_NOTHING_TO_CHECK(CheckEventDanteSafemode)
QVZ_NOTHING_TO_CHECK(CheckEventSfpRecvUnder)
QVZ_NOTHING_TO_CHECK(CheckEventSfpRecvOver)
QVZ_NOTHING_TO_CHECK(CheckEventSfpRecvNormal)
QVZ_NOTHING_TO_CHECK(CheckEventQosRecvHi)
QVZ_NOTHING_TO_CHECK(CheckEventQosRecvOver)
QVZ_NOTHING_TO_CHECK(CheckEventQosRecvNormal)
QVZ_NOTHING_TO_CHECK(CheckEventPoeTrapOverGuardBand)
QVZ_NOTHING_TO_CHECK(CheckEventPoeSupplyOver)
QVZ_NOTHING_TO_CHECK(CheckEventPingDetectedUp)
QVZ_NOTHING_TO_CHECK(CheckEventPoeSupplyStopped)
QVZ_NOTHING_TO_CHECK(CheckEventPoeSupplyStarted)
QVZ_NOTHING_TO_CHECK(CheckEventPoeSupplyTotalOver)

#undef QVZ_NOTHING_TO_CHECK
