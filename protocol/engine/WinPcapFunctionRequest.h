#pragma once
// Helpers of the switch-function requests (kind 0, operation 8, and their replies).
//
// Usage: a request method fills an StWPCFunctionRequest with WinPcapMakeFunctionRequest
// (and WinPcapSetFunctionMacIndex for a MAC index), then calls
// CWinPcapController::FunctionRequestByKey or one of its shorthands, which find the
// key's row, send under the request lock and judge the reply.

#include "protocol/codec/WinPcapMessage.h"

#include <QByteArray>

// The argument with its octets in reverse order (big-endian from little-endian).
unsigned short WinPcapCommonSwap(unsigned short value);
unsigned int WinPcapCommonSwap(unsigned int value);
unsigned long long WinPcapCommonSwap(unsigned long long value);

// Reply types a switch answers a function request with.
enum : quint32 {
    WPC_REPLY_SUCCESS = 0,
    WPC_REPLY_NOT_OFFERED = 6, // also set by the program itself when the model lacks the function
    WPC_REPLY_BAD_ARGUMENT = 8,
    WPC_REPLY_NO_FILE = 9,
};

// The highest index kind the request body knows.
constexpr quint32 WPC_INDEX_KIND_MAX = 12;
// A text value keeps room for its terminator in the 72-octet value area.
constexpr int WPC_FUNCTION_TEXT_MAX = 71;

// A request with a NULL value and the given index kind and indexes (sequenceIndex,
// access and function id are filled when it is sent by key).
StWPCFunctionRequest WinPcapMakeFunctionRequest(quint32 indexKind = 0, int index1 = 0, int index2 = 0);
// Index kind 2: the MAC's six octets held in index1 and index2, in their order.
void WinPcapSetFunctionMacIndex(StWPCFunctionRequest &request, const unsigned char *mac);
// The value as INTEGER.
void WinPcapSetFunctionInteger(StWPCFunctionRequest &request, qint64 value);
// The value as OCTET STRING, zero-terminated in the value area: 0, or -1 (request
// unchanged) for a text longer than 71 octets.
int WinPcapSetFunctionText(StWPCFunctionRequest &request, const QByteArray &text);
