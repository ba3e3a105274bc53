/*
 * Registers the result types with Qt's meta-type system; repeated calls are harmless.
 */
#include "QvzResult.h"

void QVZCMN_RegisterResultTypes()
{
    qRegisterMetaType<eQvzRet>();
    qRegisterMetaType<eSwitchResult>();
    qRegisterMetaType<eGeneralError>();
    qRegisterMetaType<StQvzRetWithSwitchResult>("StQvzRetWithSwitchResult");
}
