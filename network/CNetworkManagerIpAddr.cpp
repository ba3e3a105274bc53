// IPv4 addresses of the devices the model knows: switches and access points are
// asked over the management protocol; the computer's own interface and every other
// device are looked up in the interface and neighbour listings, cached until the next
// ClearCmdResult.

#include "CNetworkManager.h"

#include "CNetworkThreads.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "registry/CModelInfo.h"

#include <QMutexLocker>

#include <string>

namespace {

// Knows lower-case hex digits only. Text must be lowered first, otherwise a neighbouring 'A' would
// pass for the edge of a token.
bool IsMacTextChar(QChar c)
{
    return c == QLatin1Char(':') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// The first position at which key stands as a whole MAC token in (lower-case) text:
// not preceded or followed by another hex digit or colon. -1 when it does not.
int FindMacToken(const QString &text, const QString &key, int from = 0)
{
    // Steps on by one character after a rejected hit, so a later whole token is still found. For
    // the key 0:1:2:3:4:5 the text 10:1:2:3:4:5 is rejected, because the hit at position 1 follows
    // a hex digit.
    for (int pos = text.indexOf(key, from); pos >= 0; pos = text.indexOf(key, pos + 1)) {
        const int end = pos + key.size();
        const bool startsClean = pos == 0 || !IsMacTextChar(text.at(pos - 1));
        const bool endsClean = end >= text.size() || !IsMacTextChar(text.at(end));
        if (startsClean && endsClean)
            return pos;
    }
    return -1;
}

} // namespace

// An empty string stands for a MAC that does not convert, a listing that failed and an address not
// found alike. The lists are copied under the mutex and searched after it is released.
QString CNetworkManager::GetIpAddr(QByteArray mac)
{
    const QString key = QVZCMN_ConvertMacAddr(mac);
    if (key.isEmpty())
        return QString();
    QStringList interfaces;
    QStringList neighbours;
    {
        QMutexLocker lock(&m_ipCommandMutex);
        // Either list being empty refreshes both, so they come from about the same moment. A
        // listing that succeeds with no lines counts as not cached and is read again on the next
        // call.
        if (IpConfigCmdResult.isEmpty() || ArpCmdResult.isEmpty()) {
            if (FillIpConfigCache() != 0 || FillArpCache() != 0)
                return QString();
        }
        interfaces = IpConfigCmdResult;
        neighbours = ArpCmdResult;
    }
    return IpAddrIn(key, interfaces, neighbours);
}

// Uses the given source directly, with no cache and no mutex, so each call that gets that far
// reads the listings anew. Each callable is tested before it is called.
QString CNetworkManager::ReadIpAddr(const StNeighbourSource &source, const QByteArray &mac)
{
    const QString key = QVZCMN_ConvertMacAddr(mac);
    QStringList interfaces;
    QStringList neighbours;
    if (key.isEmpty() || !source.interfaceListing || !source.interfaceListing(&interfaces) || !source.arpListing
        || !source.arpListing(&neighbours))
        return QString();
    return IpAddrIn(key, interfaces, neighbours);
}

// The computer's own interfaces go first; the neighbour table is searched only when they give
// nothing.
QString CNetworkManager::IpAddrIn(const QString &key, const QStringList &interfaces, const QStringList &neighbours)
{
    const QString own = GetOwnPcIpAddr(key, interfaces);
    return own.isEmpty() ? GetArpTableIpAddr(key, neighbours) : own;
}

// Takes the mutex that the Fill functions expect to be held already. GetIpAddr calls those
// directly, since coming through here would lock a second time.
int CNetworkManager::ExecCmdIpConfig()
{
    QMutexLocker lock(&m_ipCommandMutex);
    return FillIpConfigCache();
}

int CNetworkManager::ExecCmdArp()
{
    QMutexLocker lock(&m_ipCommandMutex);
    return FillArpCache();
}

// Call with m_ipCommandMutex held. The lines go into a local list first, so a failed listing
// leaves the old cache as it was, and the shared pointer keeps the source alive during the call.
int CNetworkManager::FillIpConfigCache()
{
    QStringList lines;
    const std::shared_ptr<const StNeighbourSource> source = NeighbourSource();
    if (!source->interfaceListing || !source->interfaceListing(&lines))
        return -1;
    IpConfigCmdResult = lines;
    return 0;
}

int CNetworkManager::FillArpCache()
{
    QStringList lines;
    const std::shared_ptr<const StNeighbourSource> source = NeighbourSource();
    if (!source->arpListing || !source->arpListing(&lines))
        return -1;
    ArpCmdResult = lines;
    return 0;
}

// Finds the line that carries the MAC, then reads the indented lines below it for the first IPv4
// address. Empty when the MAC is absent or its block has no such address.
QString CNetworkManager::GetOwnPcIpAddr(const QString &mac, const QStringList &lines)
{
    // A blank and the colon form, standing as a whole token.
    const QString key = QVZCMN_AddColonMacAddr(mac).toLower();
    int at = -1;
    for (int i = 0; i < lines.size() && at < 0; ++i) {
        const QString line = lines.at(i).toLower();
        for (int pos = FindMacToken(line, key); pos >= 0; pos = FindMacToken(line, key, pos + 1)) {
            if (pos > 0 && line.at(pos - 1) == QLatin1Char(' ')) {
                at = i;
                break;
            }
        }
    }
    if (at < 0)
        return QString();
    for (int i = at + 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).toLower();
        // An empty line or one starting in the first column ends the block; reading on would
        // return another interface's address.
        if (line.isEmpty() || (line.at(0) != QLatin1Char(' ') && line.at(0) != QLatin1Char('\t')))
            return QString();
        // The blank after inet keeps inet6 lines out.
        if (!line.contains(QLatin1String("inet ")))
            continue;
        const int blank = line.indexOf(QLatin1Char(' '));
        int start = blank + 1;
        while (start < line.size() && !line.at(start).isDigit())
            ++start;
        if (start >= line.size())
            continue;
        int end = start;
        while (end < line.size() && (line.at(end).isDigit() || line.at(end) == QLatin1Char('.')))
            ++end;
        return line.mid(start, end - start);
    }
    return QString();
}

QString CNetworkManager::GetArpTableIpAddr(const QString &mac, const QStringList &lines)
{
    // The table prints each octet without its leading zero.
    const QStringList octets = QVZCMN_AddColonMacAddr(mac).toLower().split(QLatin1Char(':'));
    // Going through a number drops the zero: 00:0a:95:9d:68:16 becomes 0:a:95:9d:68:16.
    QStringList trimmed;
    for (const QString &octet : octets)
        trimmed.append(QString::number(octet.toUInt(nullptr, 16), 16));
    const QString key = trimmed.join(QLatin1Char(':'));
    for (const QString &raw : lines) {
        const QString line = raw.toLower();
        const int pos = FindMacToken(line, key);
        if (pos <= 0)
            continue;
        const QString before = line.left(pos);
        const int open = before.indexOf(QLatin1Char('('));
        if (open < 0)
            continue;
        const int close = before.indexOf(QLatin1Char(')'), open + 1);
        if (close < 0)
            continue;
        return raw.mid(open + 1, close - open - 1);
    }
    return QString();
}

// ---- IP threads ----

bool CNetworkManager::SearchIpAddrUpdateThreadList(const QByteArray &mac, QList<CIpAddrUpdateThread *> *list,
                                                   QList<CIpAddrUpdateThread *>::iterator *it)
{
    // The iterator is written only on a match and stays good only until the list changes, so hold
    // the list's mutex across the search and its use.
    for (auto i = list->begin(); i != list->end(); ++i) {
        if ((*i)->GetMacAddr() == mac) {
            if (it)
                *it = i;
            return true;
        }
    }
    return false;
}

// Returns 0 both when a thread is started and when the list already has one for mac. The search
// and the append share one lock, so two callers cannot both add a thread for the same MAC.
int CNetworkManager::StartIpAddrUpdateThread(QByteArray mac)
{
    if (bAppFinishRequest.load())
        return -1;
    QMutexLocker lock(&m_ipThreadMutex);
    if (SearchIpAddrUpdateThreadList(mac, &IpAddrUpdateThreadList, nullptr))
        return 0;
    auto *thread = new CIpAddrUpdateThread(this, mac);
    thread->StartRequest();
    IpAddrUpdateThreadList.append(thread);
    return 0;
}

// Runs through the links and then the terminals under m_mac, storing each address as it is found.
// A stop request returns -1 between devices; what was stored by then stays, and no list update is
// sent.
int CIpAddrUpdateThread::GetConnectModelIpAddr()
{
    CModelInfo *registry = m_owner->Registry();
    IQvzNetworkController *facade = m_owner->Facade();
    if (!registry)
        return -1;
    const QByteArray own = m_owner->OwnMac();
    QList<CConnectInfo> links;
    m_owner->GetConnectInfo(m_mac, links);
    // One fresh read of the listings serves every lookup of this pass.
    m_owner->ClearCmdResult();

    for (const CConnectInfo &link : qAsConst(links)) {
        if (m_stop.load())
            return -1;
        const QByteArray device = link.GetMacAddr();
        // The computer itself is found in the local listings, so it is not asked over the
        // protocol.
        if (!own.isEmpty() && device == own) {
            registry->SetModelDataIpAddr(device, m_owner->GetIpAddr(device));
            continue;
        }
        unsigned char raw[6];
        if (QVZCMN_ChgMacAddrStrToChar(device, raw) != 0)
            return -1;
        const EModelType kind = registry->GetModelType(device);
        // Other kinds of device, and all of them when there is no facade, are left without a
        // registry write here.
        if ((kind != MODELTYPE_SWITCH && kind != MODELTYPE_ACCESS_POINT) || !facade)
            continue;
        std::string text;
        const quint32 rc = facade->GetIPAddress(raw, &text);
        // One device that does not answer is logged and passed over; its registry entry is not
        // written and the rest still get their turn.
        if (rc != 0) {
            qCDebug(lcNetwork, "[ERR][%s][%d] GetIPAddress Failed. (code:0x%08X)", "GetConnectModelIpAddr", __LINE__,
                    rc);
            continue;
        }
        registry->SetModelDataIpAddr(device, QString::fromStdString(text));
    }

    QList<CTermConnectInfo> terminals;
    m_owner->GetTermConnectInfo(m_mac, terminals);
    for (const CTermConnectInfo &terminal : qAsConst(terminals)) {
        if (m_stop.load())
            return -1;
        // A terminal that is not found is written too, with an empty string, unlike a switch whose
        // query failed.
        registry->SetModelDataIpAddr(terminal.GetMacAddr(), m_owner->GetIpAddr(terminal.GetMacAddr()));
    }

    // The selection may have moved during the pass, so the host is told only if this MAC is the
    // selected one now.
    if (m_mac == m_owner->SelectedMac() && m_owner->Host()) {
        qCDebug(lcNetwork, "** [Emit] NotifyListUpdateRequest *****");
        m_owner->Host()->NotifyListUpdateRequest();
    }
    return 0;
}
