#pragma once
// The user's own description of one device, keyed by its MAC, as kept in the
// label-setting file, and the OUI-to-maker table read from "oui.txt".

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

class CModelLabelInfo
{
public:
    // Longest label, maker and model name the file and the dialogs accept (UTF-16 units).
    static constexpr int MaxTextLength = 128;

    CModelLabelInfo() = default;
    // Texts start null; a label, maker or model name that is too long stays null,
    // an empty web-access address stays null (the default address). The two
    // trailing texts are accepted for the registry's call but not stored.
    CModelLabelInfo(const QByteArray &macAddr, const QString &modelLabel,
                    const QString &modelIconFile, const QString &modelMaker,
                    const QString &modelName, bool snapShotUse, double powerConsumption,
                    bool powerInputted, bool confirmExist, bool poePause,
                    const QString &accessBrowseURL, const QString &unusedText1,
                    const QString &unusedText2);

    const QByteArray &GetMacAddr() const { return m_macAddr; }
    int SetMacAddr(const QByteArray &value) { m_macAddr = value; return 0; }
    QString GetModelLabel() const { return m_modelLabel; }
    // -1 and unchanged for a text longer than MaxTextLength.
    int SetModelLabel(const QString &value);
    QString GetModelIconFile() const { return m_modelIconFile; }
    int SetModelIconFile(const QString &value) { m_modelIconFile = value; return 0; }
    QString GetModelMaker() const { return m_modelMaker; }
    // -1 and unchanged for a text longer than MaxTextLength.
    int SetModelMaker(const QString &value);
    QString GetModelName() const { return m_modelName; }
    // -1 and unchanged for a text longer than MaxTextLength.
    int SetModelName(const QString &value);
    bool GetSnapShotUse() const { return m_snapShotUse; }
    int SetSnapShotUse(bool value) { m_snapShotUse = value; return 0; }
    double GetPowerConsumption() const { return m_powerConsumption; }
    int SetPowerConsumption(double value) { m_powerConsumption = value; return 0; }
    bool GetPowerInputted() const { return m_powerInputted; }
    int SetPowerInputted(bool value) { m_powerInputted = value; return 0; }
    bool GetConfirmExist() const { return m_confirmExist; }
    int SetConfirmExist(bool value) { m_confirmExist = value; return 0; }
    bool GetPoEPause() const { return m_poePause; }
    int SetPoEPause(bool value) { m_poePause = value; return 0; }
    // A null text means the device's default address is used.
    QString GetAccessBrowseURL() const { return m_accessBrowseURL; }
    // An empty text is stored as null (back to the default address). Always 0.
    int SetAccessBrowseURL(const QString &value);
    QString GetColorModelName() const { return m_colorModelName; }
    int SetColorModelName(const QString &value) { m_colorModelName = value; return 0; }
    QString GetConfigApplyFile() const { return m_configApplyFile; }
    int SetConfigApplyFile(const QString &value) { m_configApplyFile = value; return 0; }
    QString GetConfigApplyTime() const { return m_configApplyTime; }
    int SetConfigApplyTime(const QString &value) { m_configApplyTime = value; return 0; }

private:
    QByteArray m_macAddr;
    QString m_modelLabel = QStringLiteral("");
    QString m_modelIconFile = QStringLiteral("");
    QString m_modelMaker = QStringLiteral("");
    QString m_modelName = QStringLiteral("");
    bool m_snapShotUse = true;
    double m_powerConsumption = 0.0;
    bool m_powerInputted = false;
    bool m_confirmExist = false;
    bool m_poePause = false;
    QString m_accessBrowseURL;
    QString m_colorModelName = QStringLiteral("");
    QString m_configApplyFile = QStringLiteral("-");
    QString m_configApplyTime = QStringLiteral("-");
};

class COuiMakerInfo
{
public:
    COuiMakerInfo() = default;
    COuiMakerInfo(const QByteArray &macValue, const QString &makerName)
        : m_macValue(macValue), m_makerName(makerName) {}

    QByteArray GetMacValue() const { return m_macValue; }
    int SetMacValue(const QByteArray &value) { m_macValue = value; return 0; }
    QString GetMakerName() const { return m_makerName; }
    int SetMakerName(const QString &value) { m_makerName = value; return 0; }

private:
    QByteArray m_macValue; // the 3-byte OUI
    QString m_makerName = QStringLiteral("");
};

class COuiInfo
{
public:
    QString GetFileGanerate() const { return m_fileGanerate; }
    int SetFileGanerate(const QString &value) { m_fileGanerate = value; return 0; }
    QList<COuiMakerInfo> GetOuiMakerInfoList() const { return m_ouiMakerInfoList; }
    int SetOuiMakerInfoList(const QList<COuiMakerInfo> &value) { m_ouiMakerInfoList = value; return 0; }
    int AddOuiMakerInfo(const COuiMakerInfo &info) { m_ouiMakerInfoList.append(info); return 0; }
    // The maker of the first entry with exactly these bytes; a null text when none has them.
    QString GetMakerName(const QByteArray &oui) const;

private:
    QString m_fileGanerate = QStringLiteral(""); // the first line of "oui.txt"
    QList<COuiMakerInfo> m_ouiMakerInfoList;     // in file order
};
