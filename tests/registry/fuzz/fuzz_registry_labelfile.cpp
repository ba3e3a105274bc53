// Fuzz target for the label-setting file reader ("label_setting.nml").
//
// Built as a libFuzzer target in the fuzzing build; otherwise the same file gets a
// small main that replays the seed corpus (and every prefix of each file), so CTest
// always runs it. Beyond not crashing it checks what the reader and writer promise:
// the reader answers one of its codes, and what it read, written and read back,
// reads without fault and is written again to the very same bytes.

#include "registry/LabelSettingFile.h"

#include <QByteArray>
#include <QTextStream>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 64 * 1024;

QString Maker(const QByteArray &mac)
{
    // The maker's own devices take the colour-name path of the model column.
    return mac.size() == 6 && mac.left(3) == QByteArray::fromHex("024b7c")
        ? QString::fromLatin1(LabelSettingFile::kOwnMaker)
        : QString();
}

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

quint32 Parse(QByteArray bytes, QList<CModelLabelInfo> *labels, QList<vlanData_t> *vlans, bool *vlanSeen)
{
    const bool endsWithLineFeed = bytes.isEmpty() || bytes.endsWith('\n');
    QTextStream in(&bytes);
    in.setCodec("UTF-8");
    const quint32 head = LabelSettingFile::CheckHead(in);
    if (head != 0)
        return head;
    return LabelSettingFile::ParseBody(in, labels, vlans, vlanSeen, &Maker, endsWithLineFeed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    // The writer logs each entry it leaves out; only the fuzzer's own output should show.
    static const bool quiet = (qInstallMessageHandler(&Quiet), true);
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QList<CModelLabelInfo> labels;
    QList<vlanData_t> vlans;
    bool vlanSeen = false;
    const quint32 code = Parse(bytes, &labels, &vlans, &vlanSeen);
    if (code != 0 && code != LabelSettingFile::kErrFormat && code != LabelSettingFile::kErrIllegalValue
        && code != LabelSettingFile::kErrOverlap)
        abort();
    if (code == LabelSettingFile::kErrFormat && !labels.isEmpty())
        abort();

    LabelSettingFile::SortByMac(labels);
    const QByteArray written = LabelSettingFile::Write(labels, vlans, &Maker);
    QList<CModelLabelInfo> reread;
    QList<vlanData_t> revlans;
    bool reseen = false;
    if (Parse(written, &reread, &revlans, &reseen) != 0 || !reseen)
        abort();
    LabelSettingFile::SortByMac(reread);
    if (LabelSettingFile::Write(reread, revlans, &Maker) != written)
        abort();
    return 0;
}
