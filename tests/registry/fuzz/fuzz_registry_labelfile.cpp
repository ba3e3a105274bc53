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

quint32 Parse(QByteArray bytes, QList<CModelLabelInfo> *labels, QList<vlanData_t> *vlans, bool *vlanSeen)
{
    QTextStream in(&bytes);
    in.setCodec("UTF-8");
    const quint32 head = LabelSettingFile::CheckHead(in);
    if (head != 0)
        return head;
    return LabelSettingFile::ParseBody(in, labels, vlans, vlanSeen, &Maker);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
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

#ifndef MESHLOOK_LIBFUZZER
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        fprintf(stderr, "no corpus in %s\n", argv[1]);
        return 1;
    }
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "cannot read %s\n", qPrintable(name));
            return 1;
        }
        const QByteArray bytes = f.readAll();
        for (int cut = 0; cut <= bytes.size(); ++cut)
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(cut));
    }
    printf("replayed %d files\n", static_cast<int>(files.size()));
    return 0;
}
#endif
