#include "WinPcapBackend.h"

#include "common/QvzLog.h"

#include <QNetworkInterface>
#include <QSet>

#include <pcap/pcap.h>

#include <linux/if_packet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Dante audio is heavy multicast; only the two VRMP EtherTypes may reach user space.
constexpr const char *kVrmpFilter = "ether proto 0xe812 or ether proto 0xe813";

QString ErrorText(const char *what, const char *reason)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(reason));
}

int Dispatch(struct pcap *capture, IWinPcapHandle::FrameSink sink, void *context)
{
    struct Target {
        IWinPcapHandle::FrameSink sink;
        void *context;
    } target{sink, context};
    return pcap_dispatch(
        capture, IWinPcapHandle::kMostFramesARead,
        [](u_char *user, const struct pcap_pkthdr *header, const u_char *bytes) {
            const auto *t = reinterpret_cast<const Target *>(user);
            t->sink(t->context, bytes, static_cast<int>(header->caplen));
        },
        reinterpret_cast<u_char *>(&target));
}

} // namespace

CWinPcapLibReader::CWinPcapLibReader(struct pcap *capture) : m_capture(capture) {}

CWinPcapLibReader::~CWinPcapLibReader()
{
    if (m_interrupt >= 0)
        close(m_interrupt);
    if (m_broken >= 0)
        close(m_broken);
}

bool CWinPcapLibReader::Prepare(QString *error)
{
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    if (pcap_setnonblock(m_capture, 1, errbuf) != 0) {
        if (error)
            *error = ErrorText("pcap_setnonblock", errbuf);
        return false;
    }
    if (pcap_get_selectable_fd(m_capture) < 0) {
        if (error)
            *error = QStringLiteral("the capture cannot be waited on");
        return false;
    }
    m_interrupt = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_broken = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_interrupt < 0 || m_broken < 0) {
        if (error)
            *error = ErrorText("eventfd", strerror(errno));
        return false;
    }
    return true;
}

int CWinPcapLibReader::Read(IWinPcapHandle::FrameSink sink, void *context, int timeoutMs)
{
    // One wait for the frame and the breaks together; the frames then come out of the
    // ring without another system call while there are any.
    pollfd fds[3] = {{pcap_get_selectable_fd(m_capture), POLLIN, 0}, {m_broken, POLLIN, 0}, {m_interrupt, POLLIN, 0}};
    const int ready = poll(fds, 3, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready < 0)
        return errno == EINTR ? IWinPcapHandle::NextTimeout : IWinPcapHandle::NextError;
    if (fds[1].revents & POLLIN)
        return IWinPcapHandle::NextBreak;
    if (fds[2].revents & POLLIN) {
        quint64 count = 0;
        if (read(m_interrupt, &count, sizeof count) < 0) {
            // Taken by a read that raced this one; an interrupt either way.
        }
        return IWinPcapHandle::NextBreak;
    }
    if (ready == 0)
        return IWinPcapHandle::NextTimeout;
    // A frame, or an error the library reads and reports (the interface went down).
    const int rc = Dispatch(m_capture, sink, context);
    if (rc >= 0)
        return rc; // 0: woken without a frame, as after a time-out
    return rc == PCAP_ERROR_BREAK ? IWinPcapHandle::NextBreak : IWinPcapHandle::NextError;
}

namespace {

void Signal(int fd)
{
    const quint64 one = 1;
    if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
        // The counter is full: the signal is pending already.
    }
}

} // namespace

void CWinPcapLibReader::Interrupt()
{
    Signal(m_interrupt);
}

void CWinPcapLibReader::Break()
{
    Signal(m_broken);
}

namespace {

class CPcapHandle : public IWinPcapHandle
{
public:
    explicit CPcapHandle(pcap_t *pcap) : m_pcap(pcap), m_reader(pcap) {}
    ~CPcapHandle() override { pcap_close(m_pcap); }

    bool Prepare(QString *error) { return m_reader.Prepare(error); }

    int Read(FrameSink sink, void *context, int timeoutMs) override
    {
        // Every frame the ring holds at the wake, not just one: a burst of replies
        // (a search answered by a whole segment) costs one wake of the reading thread.
        return m_reader.Read(sink, context, timeoutMs);
    }

    int Inject(const quint8 *frame, int length) override
    {
        return pcap_sendpacket(m_pcap, frame, length) == 0 ? 0 : -1;
    }

    void Interrupt() override { m_reader.Interrupt(); }

    void BreakLoop() override { m_reader.Break(); }

    int SetFilter(EWinPcapFilter filter, QString *error) override
    {
        struct bpf_program program;
        if (filter == EWinPcapFilter::Nothing) {
            struct bpf_insn rejectAll = BPF_STMT(BPF_RET | BPF_K, 0);
            program.bf_len = 1;
            program.bf_insns = &rejectAll;
            if (pcap_setfilter(m_pcap, &program) != 0)
                return Fail("pcap_setfilter", error);
            return 0;
        }
        if (pcap_compile(m_pcap, &program, kVrmpFilter, 1, PCAP_NETMASK_UNKNOWN) != 0)
            return Fail("pcap_compile", error);
        const int rc = pcap_setfilter(m_pcap, &program);
        pcap_freecode(&program);
        return rc == 0 ? 0 : Fail("pcap_setfilter", error);
    }

private:
    int Fail(const char *what, QString *error)
    {
        if (error)
            *error = ErrorText(what, pcap_geterr(m_pcap));
        return -1;
    }

    pcap_t *m_pcap;
    CWinPcapLibReader m_reader;
};

// A capture handle waits in its reads; a send handle stays blocking, so that a send
// waits for room in the socket instead of failing.
std::unique_ptr<IWinPcapHandle> OpenHandle(const QString &name, const StWinPcapOpenSettings &settings,
                                           QString *error, bool capture)
{
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_t *p = pcap_create(name.toLocal8Bit().constData(), errbuf);
    if (!p) {
        if (error)
            *error = ErrorText("pcap_create", errbuf);
        return nullptr;
    }
    pcap_set_snaplen(p, settings.snapLength);
    pcap_set_promisc(p, settings.promiscuous ? 1 : 0);
    pcap_set_timeout(p, settings.readTimeoutMs);
    pcap_set_immediate_mode(p, settings.immediate ? 1 : 0);
    if (settings.bufferBytes > 0)
        pcap_set_buffer_size(p, settings.bufferBytes);
    if (pcap_activate(p) < 0) {
        if (error)
            *error = ErrorText("pcap_activate", pcap_geterr(p));
        pcap_close(p);
        return nullptr;
    }
    auto handle = std::make_unique<CPcapHandle>(p);
    if (capture && !handle->Prepare(error))
        return nullptr;
    return handle;
}

class CPcapBackend : public IWinPcapBackend
{
public:
    int FindAllDevs(QList<StWPCIfData> &list) override
    {
        char errbuf[PCAP_ERRBUF_SIZE] = {};
        pcap_if_t *devs = nullptr;
        if (pcap_findalldevs(&devs, errbuf) != 0) {
            qCDebug(lcLink, "[ERR][%s][%d] pcap_findalldevs failed: %s", __func__, __LINE__, errbuf);
            return 3;
        }
        // Only interfaces the system itself lists are offered; the library adds
        // pseudo-devices (any, nflog, usbmon...) that carry no VRMP.
        QSet<QString> system;
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &ni : interfaces)
            system.insert(ni.name());
        for (pcap_if_t *d = devs; d; d = d->next) {
            const QString name = QString::fromLocal8Bit(d->name);
            if (!system.contains(name))
                continue;
            StWPCIfData entry{};
            entry.name = name;
            entry.description = d->description ? QString::fromLocal8Bit(d->description) : QString();
            memset(entry.mac, 0, sizeof entry.mac);
            for (pcap_addr_t *a = d->addresses; a; a = a->next) {
                if (!a->addr || a->addr->sa_family != AF_PACKET)
                    continue;
                const auto *ll = reinterpret_cast<const struct sockaddr_ll *>(a->addr);
                if (ll->sll_halen == WPC_MAC_LEN)
                    memcpy(entry.mac, ll->sll_addr, WPC_MAC_LEN);
            }
            list.append(entry);
        }
        pcap_freealldevs(devs);
        return 0;
    }

    std::unique_ptr<IWinPcapHandle> OpenCapture(const QString &name, const StWinPcapOpenSettings &settings,
                                                QString *error) override
    {
        return OpenHandle(name, settings, error, true);
    }

    std::unique_ptr<IWinPcapHandle> OpenSend(const QString &name, const StWinPcapOpenSettings &settings,
                                             QString *error) override
    {
        return OpenHandle(name, settings, error, false);
    }

    int InterfaceMtu(const QString &name) override
    {
        // The capture device name is the interface name on Linux.
        const QNetworkInterface ni = QNetworkInterface::interfaceFromName(name);
        return ni.isValid() ? qMax(0, ni.maximumTransmissionUnit()) : 0;
    }
};

std::atomic<IWinPcapBackend *> g_backend{nullptr};

} // namespace

IWinPcapBackend *GetWinPcapBackend()
{
    IWinPcapBackend *installed = g_backend.load(std::memory_order_acquire);
    if (installed)
        return installed;
    static CPcapBackend pcapBackend;
    return &pcapBackend;
}

void SetWinPcapBackend(IWinPcapBackend *backend)
{
    g_backend.store(backend, std::memory_order_release);
}
