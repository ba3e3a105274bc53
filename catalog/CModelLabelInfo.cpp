/*
 * Fills and changes a device's user-written label record and looks up makers by OUI. One length
 * test guards the label, maker and model name, both in the constructor and in the setters; the
 * constructor drops an overlong text silently, while a setter reports -1. The maker lookup is a
 * separate linear search over the list that COuiInfo holds.
 */
#include "CModelLabelInfo.h"

namespace {
bool FitsLength(const QString &text)
{
    return text.size() <= CModelLabelInfo::MaxTextLength;
}
} // namespace

// The initialiser list overrides the in-class defaults: after this constructor the colour name and
// both config-apply texts are null, whereas the default constructor leaves them as "" and "-".
CModelLabelInfo::CModelLabelInfo(const QByteArray &macAddr, const QString &modelLabel,
                                 const QString &modelIconFile, const QString &modelMaker,
                                 const QString &modelName, bool snapShotUse,
                                 double powerConsumption, bool powerInputted, bool confirmExist,
                                 bool poePause, const QString &accessBrowseURL,
                                 const QString & /*unusedText1*/,
                                 const QString & /*unusedText2*/)
    : m_macAddr(macAddr),
      m_modelLabel(),
      m_modelIconFile(modelIconFile),
      m_modelMaker(),
      m_modelName(),
      m_snapShotUse(snapShotUse),
      m_powerConsumption(powerConsumption),
      m_powerInputted(powerInputted),
      m_confirmExist(confirmExist),
      m_poePause(poePause),
      m_accessBrowseURL(),
      m_colorModelName(),
      m_configApplyFile(),
      m_configApplyTime()
{
    if (FitsLength(modelLabel))
        m_modelLabel = modelLabel;
    if (FitsLength(modelMaker))
        m_modelMaker = modelMaker;
    if (FitsLength(modelName))
        m_modelName = modelName;
    if (!accessBrowseURL.isEmpty())
        m_accessBrowseURL = accessBrowseURL;
}

int CModelLabelInfo::SetModelLabel(const QString &value)
{
    if (!FitsLength(value))
        return -1;
    m_modelLabel = value;
    return 0;
}

int CModelLabelInfo::SetModelMaker(const QString &value)
{
    if (!FitsLength(value))
        return -1;
    m_modelMaker = value;
    return 0;
}

int CModelLabelInfo::SetModelName(const QString &value)
{
    if (!FitsLength(value))
        return -1;
    m_modelName = value;
    return 0;
}

int CModelLabelInfo::SetAccessBrowseURL(const QString &value)
{
    m_accessBrowseURL = value.isEmpty() ? QString() : value;
    return 0;
}

// Pass only the 3-byte OUI: a full 6-byte MAC differs in length and matches no 3-byte entry.
QString COuiInfo::GetMakerName(const QByteArray &oui) const
{
    for (const COuiMakerInfo &entry : m_ouiMakerInfoList) {
        // QByteArray equality compares length and bytes.
        if (entry.GetMacValue() == oui)
            return entry.GetMakerName();
    }
    return QString();
}
