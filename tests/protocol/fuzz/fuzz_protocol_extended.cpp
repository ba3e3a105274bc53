// Fuzz targets for the extended-function replies: the reply body's decoder, and each
// page parser fed with what that decoder makes of the input. One source, built once
// per target; MESHLOOK_EXT_TARGET names the parser (0: the decoder alone).
//
// Each input is one reply body (the content of the reply's application element). A
// parser reads the decoded values twice into the same list, as two pages, so the
// joining of split entries is searched too.

#include "protocol/codec/CWinPcapBer.h"
#include "protocol/engine/WinPcapExtendedParsers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#ifndef MESHLOOK_EXT_TARGET
#define MESHLOOK_EXT_TARGET 0
#endif

namespace {

constexpr size_t kMaxInput = 1600; // a reply never carries more

template <typename List, typename Parser>
void TwoPages(Parser parser, const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values)
{
    List list;
    if (parser(reply, values, &list) == 0)
        parser(reply, values, &list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    BerReader body(data, static_cast<int>(size));
    StWPCExtendedFunctionReply reply{};
    QVector<ExtFuncStdValue> values;
    if (CWinPcapBer::BerDecodeExtendedFunctionReply(body, reply, values) != 0)
        return 0;
    // Every value decoded came out of the input: at least two octets each.
    if (static_cast<size_t>(values.size()) * 2 > size || reply.valueCount != static_cast<quint32>(values.size()))
        abort();
    for (const ExtFuncStdValue &v : values) {
        if (v.valueKind > WPC_VALUE_NULL || v.valueLength > 257)
            abort();
    }
    reply.replyType = 0; // the exchange hands only accepted pages to a parser
#if MESHLOOK_EXT_TARGET == 1
    TwoPages<std::list<stVlanPortVlanAllRep>>(CreateReplyDataVlanPortVlanAll, reply, values);
#elif MESHLOOK_EXT_TARGET == 2
    TwoPages<std::list<stStatusPortAllRep>>(CreateReplyDataStatusPortAll, reply, values);
#elif MESHLOOK_EXT_TARGET == 3
    TwoPages<std::list<stStatusPortAllV2AttributeId4Rep>>(CreateReplyDataStatusPortAllV2AttributeId4, reply, values);
#elif MESHLOOK_EXT_TARGET == 4
    TwoPages<std::list<stSettingInfoRep>>(CreateReplyDataSettingInfo, reply, values);
#elif MESHLOOK_EXT_TARGET == 5
    TwoPages<std::list<stStackInfoRep>>(CreateReplyDataStackInfo, reply, values);
#elif MESHLOOK_EXT_TARGET == 6
    TwoPages<std::list<stStatusPeripheralAllRep>>(CreateReplyDataStatusPeripheralAll, reply, values);
#elif MESHLOOK_EXT_TARGET == 7
    stStatusVrmpInfoRep vrmp;
    CreateReplyDataVrmpInfo(reply, values, &vrmp);
#elif MESHLOOK_EXT_TARGET == 8
    stVlanPortModeAll modes;
    CreateReplyDataVlanPortModeAll(reply, values, &modes);
#elif MESHLOOK_EXT_TARGET == 9
    stMirroringAll mirroring;
    if (CreateReplyDataMirroringAll(reply, values, &mirroring) == 0 && mirroring.mirrors.size() > static_cast<size_t>(values.size()))
        abort();
#endif
    return 0;
}


