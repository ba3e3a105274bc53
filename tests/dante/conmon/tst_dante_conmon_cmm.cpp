// The ConMon manager's records: their encoding as byte vectors, the readers' limits,
// the record operations and the texts.

#include "ClientTestSupport.h"

#include "dante/src/conmon_client/cmm.h"
#include "dante/src/dgcp2/dgcp2_heap.h"

#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// The two addresses differ only in their last byte, 0xCC against 0xCD, so a lookup by address
// finds the right interface only if it compares all six bytes.
const uint8_t kMacEn0[6] = {0x00, 0x1D, 0xC1, 0xAA, 0xBB, 0xCC};
const uint8_t kMacEn1[6] = {0x00, 0x1D, 0xC1, 0xAA, 0xBB, 0xCD};

// Gives each test a zeroed message with an empty body, so the first record written lands at heap
// offset 0. The readers of state, info and options take no offset and look for their record there.
// The opcode stays the same whatever record a test writes, because the record functions are called
// directly.
std::unique_ptr<dgcp2_message_t> message()
{
    std::unique_ptr<dgcp2_message_t> m(new dgcp2_message_t);
    memset(m.get(), 0, sizeof *m);
    dgcp2_message_prepare(m.get(), 2);
    dgcp2_message_init_request(m.get(), CMMP_VERSION, CMM_OPCODE_SET_CONFIG);
    return m;
}

// Copies the used part of the body. The length is passed explicitly because the encoding is full
// of zero bytes, at which a plain C string would end.
QByteArray body(const dgcp2_message_t *m)
{
    return QByteArray(reinterpret_cast<const char *>(m->body), dgcp2_message_get_body_size(m));
}

// Taking the address as a reference to an array of six lets the compiler reject other lengths and
// still accepts a braced list, as validation() passes. Clearing the record first and copying at
// most CMM_INTERFACE_NAME_LENGTH - 1 characters keeps the name terminated even when it is cut
// short.
cmm_interface_t iface(const wchar_t *name, const uint8_t (&mac)[6])
{
    cmm_interface_t out;
    memset(&out, 0, sizeof out);
    wcsncpy(out.name, name, CMM_INTERFACE_NAME_LENGTH - 1);
    memcpy(out.mac_address, mac, 6);
    return out;
}

// The interfaces a host offers, against which configurationRecords() looks up addresses and
// validation() checks configurations.
cmm_options_t twoOptions()
{
    cmm_options_t options;
    memset(&options, 0, sizeof options);
    options.num_interfaces = 2;
    options.interfaces[0] = iface(L"en0", kMacEn0);
    options.interfaces[1] = iface(L"en1", kMacEn1);
    return options;
}

} // namespace

// Qt Test runs the private slots as separate test functions, so each builds its own messages and
// records. validation_data() is the exception: it is not a test itself but supplies the rows for
// validation().
class TestDanteConmonCmm : public QObject
{
    Q_OBJECT

private slots:
    void connectRequestBody();
    void setConfigBody();
    void configurationByVersion();
    void stateRoundTrip();
    void listsAreCapped();
    void shortRecordsGiveNoData();
    void configurationRecords();
    void validation_data();
    void validation();
    void texts();
    void logLines();
};

void TestDanteConmonCmm::connectRequestBody()
{
    auto m = message();
    cmm_process_t process;
    memset(&process, 0, sizeof process);
    strcpy(process.name, "test");
    process.id = 0x1234;
    // Starts at a value the writer cannot leave behind unnoticed: the first record in the heap
    // must report offset 0.
    uint16_t offset = 0xFFFF;
    QCOMPARE(cmmp_write_process(m.get(), &process, &offset), AUD_SUCCESS);
    QCOMPARE(int(offset), 0);
    // An array record is a 16-bit count followed by its elements. Here the count is 3: the name's
    // offset 0x0008, the id's offset 0x0010 and the locking flag 0. The name takes bytes 8 to 13
    // with its terminator and padding, and two more zero bytes align the 32-bit id to 16.
    QCOMPARE(body(m.get()).toHex(), QByteArray("0003000800100000" "746573740000" "0000" "00001234"));
    cmm_process_t back;
    QCOMPARE(cmmp_read_process(m.get(), 0, &back), AUD_SUCCESS);
    QVERIFY(cmm_process_equals(&process, &back));
}

void TestDanteConmonCmm::setConfigBody()
{
    auto m = message();
    cmm_config_t config;
    memset(&config, 0, sizeof config);
    config.num_interfaces = 1;
    config.interfaces[0] = iface(L"en0", kMacEn0);
    cmm_system_config_t change = {CMM_SYSTEM_CONFIG_FLAG_CONFIG, &config, 0};
    QCOMPARE(cmmp_write_system_config(m.get(), &change, nullptr), AUD_SUCCESS);
    // Offsets count from the start of the body, so the nesting can be followed by hand. The root
    // holds flags 1, the configuration's offset 8 and lock 0; the configuration at 8 points to the
    // interface list at 12, which points to the interface at 16. That one names 0x18 for its name
    // and 0x28 for its address. Two padding bytes align the name, stored as four 32-bit characters
    // including the terminator: 24 + 16 = 40, and six address bytes end the body at 46.
    const QByteArray expected = QByteArray::fromHex("0003000100080000"
                                                    "0001000c"
                                                    "00010010"
                                                    "000200180028"
                                                    "0000"
                                                    "000000650000006e0000003000000000"
                                                    "001dc1aabbcc");
    QCOMPARE(body(m.get()).size(), 46);
    QCOMPARE(body(m.get()).toHex(), expected.toHex());

    cmm_config_t read;
    // The reader fills the configuration through this pointer, so the caller must supply the
    // storage. Flags and lock start out opposite to the expected values, so a reader that left
    // them alone would fail the checks below.
    cmm_system_config_t back = {0, &read, 1};
    QCOMPARE(cmmp_read_system_config(m.get(), 0, &back), AUD_SUCCESS);
    QCOMPARE(int(back.flags), int(CMM_SYSTEM_CONFIG_FLAG_CONFIG));
    QCOMPARE(back.lock, 0);
    QVERIFY(cmm_config_equals(&config, &read));
}

// The writer fits the record to the protocol version it is given: for 0x1000 it writes just the
// first interface, for 0x1001 both. The reader gets no version and takes the number of interfaces
// from the record itself.
void TestDanteConmonCmm::configurationByVersion()
{
    cmm_config_t config;
    memset(&config, 0, sizeof config);
    config.num_interfaces = 2;
    config.interfaces[0] = iface(L"en0", kMacEn0);
    config.interfaces[1] = iface(L"en1", kMacEn1);
    for (uint16_t version : {uint16_t(0x1000), uint16_t(0x1001)}) {
        auto m = message();
        uint16_t offset = 0;
        QCOMPARE(cmmp_write_config(m.get(), &config, &offset, version), AUD_SUCCESS);
        cmm_config_t back;
        QCOMPARE(cmmp_read_config(m.get(), offset, &back), AUD_SUCCESS);
        QCOMPARE(int(cmm_config_num_interfaces(&back)), version == 0x1000 ? 1 : 2);
        QVERIFY(cmm_interface_equals(cmm_config_interface_at_index(&back, 0), &config.interfaces[0]));
    }
}

void TestDanteConmonCmm::stateRoundTrip()
{
    cmm_state_t state;
    memset(&state, 0, sizeof state);
    state.system_status = CMM_SYSTEM_STATUS_READY;
    strcpy(state.dante_device_name, "meshlook-host");
    state.current_config.num_interfaces = 1;
    state.current_config.interfaces[0] = iface(L"en0", kMacEn0);
    state.pending_config = state.current_config; // not written while READY
    state.num_processes = 1;
    strcpy(state.processes[0].name, "test");
    state.processes[0].id = 4242;
    // Any nonzero value counts as locking; the 7 comes back as 1 after the round trip.
    state.processes[0].locking_configuration = 7;

    auto m = message();
    QCOMPARE(cmmp_write_state(m.get(), &state, CMMP_VERSION), AUD_SUCCESS);
    dgcp2_heap_array_view_t record;
    QCOMPARE(dgcp2_heap_get_array16(m.get(), 0, &record), AUD_SUCCESS);
    // Element 3 is the pending configuration's offset. Zero can stand for "none" because the state
    // record itself occupies offset 0, so no part of it can start there.
    QCOMPARE(int(dgcp2_heap_array_view_get16(&record, 3)), 0);
    cmm_state_t back;
    QCOMPARE(cmmp_read_state(m.get(), &back), AUD_SUCCESS);
    QCOMPARE(int(cmm_config_num_interfaces(&back.pending_config)), 0);
    // Without a pending configuration the getter returns null, not an empty record, so callers
    // must test the pointer.
    QVERIFY(!cmm_state_get_pending_config(&back));
    QVERIFY(cmm_config_equals(cmm_state_get_current_config(&back), &state.current_config));
    QCOMPARE(QByteArray(cmm_state_get_dante_device_name(&back)), QByteArray("meshlook-host"));
    QCOMPARE(cmm_process_is_locking_configuration(cmm_state_process_at_index(&back, 0)), 1);

    state.system_status = CMM_SYSTEM_STATUS_CHANGING;
    // The pending configuration keeps its count of 1 from the earlier copy but now names en1 while
    // the current one names en0. Mixing up the two on either side would show in the comparison.
    state.pending_config.interfaces[0] = iface(L"en1", kMacEn1);
    m = message();
    QCOMPARE(cmmp_write_state(m.get(), &state, CMMP_VERSION), AUD_SUCCESS);
    QCOMPARE(cmmp_read_state(m.get(), &back), AUD_SUCCESS);
    QVERIFY(cmm_config_equals(cmm_state_get_pending_config(&back), &state.pending_config));

    // The status decides what the getter hands out: while it is unknown the current configuration
    // is withheld, although the record still holds one.
    state.system_status = CMM_SYSTEM_STATUS_UNKNOWN;
    QVERIFY(!cmm_state_get_current_config(&state));
}

// Both lists are written with 20 entries and read back as 16, which is success and not an error:
// the reader drops the surplus. The writers take the count as an argument, so they can encode more
// than a reader will keep.
void TestDanteConmonCmm::listsAreCapped()
{
    cmm_process_t processes[20];
    memset(processes, 0, sizeof processes);
    for (int i = 0; i < 20; ++i)
        processes[i].id = i + 1;
    auto m = message();
    dgcp2_heap_array_t record;
    // The state record is assembled by hand, and it has to be allocated before its parts so that
    // it sits at offset 0. Its elements are status, device name, current configuration, pending
    // configuration and processes; each offset is filled in once that part has been written.
    QCOMPARE(dgcp2_heap_alloc_array16(m.get(), 5, &record), AUD_SUCCESS);
    uint16_t part = 0;
    dgcp2_heap_array_set16(&record, 0, CMM_SYSTEM_STATUS_READY);
    QCOMPARE(dgcp2_heap_write_str(m.get(), "host", &part), AUD_SUCCESS);
    dgcp2_heap_array_set16(&record, 1, part);
    cmm_config_t empty;
    memset(&empty, 0, sizeof empty);
    QCOMPARE(cmmp_write_config(m.get(), &empty, &part, CMMP_VERSION), AUD_SUCCESS);
    dgcp2_heap_array_set16(&record, 2, part);
    dgcp2_heap_array_set16(&record, 3, 0);
    QCOMPARE(cmmp_write_processes(m.get(), 20, processes, &part), AUD_SUCCESS);
    dgcp2_heap_array_set16(&record, 4, part);
    cmm_state_t state;
    QCOMPARE(cmmp_read_state(m.get(), &state), AUD_SUCCESS);
    QCOMPARE(int(cmm_state_num_processes(&state)), 16);
    // Ids are index + 1, so id 16 at index 15 shows that the first 16 entries are kept, in order.
    QCOMPARE(cmm_process_get_id(cmm_state_process_at_index(&state, 15)), 16);

    cmm_interface_t interfaces[20];
    for (int i = 0; i < 20; ++i)
        interfaces[i] = iface(L"eth", kMacEn0);
    m = message();
    QCOMPARE(dgcp2_heap_alloc_array16(m.get(), 1, &record), AUD_SUCCESS);
    QCOMPARE(cmmp_write_interfaces(m.get(), 20, interfaces, &part), AUD_SUCCESS);
    dgcp2_heap_array_set16(&record, 0, part);
    cmm_options_t options;
    QCOMPARE(cmmp_read_options(m.get(), &options), AUD_SUCCESS);
    QCOMPARE(int(cmm_options_num_interfaces(&options)), 16);
}

void TestDanteConmonCmm::shortRecordsGiveNoData()
{
    auto m = message();
    // Three elements are too few for both the information record, which is read from four below,
    // and the state record. The readers must notice this from the count before they use the
    // missing elements.
    QCOMPARE(dgcp2_heap_write_array16(m.get(), 3, nullptr, nullptr), AUD_SUCCESS);
    cmm_info_t info;
    QCOMPARE(cmmp_read_info(m.get(), &info), AUD_ERR_NODATA);
    cmm_state_t state;
    QCOMPARE(cmmp_read_state(m.get(), &state), AUD_ERR_NODATA);
    m = message();
    QCOMPARE(dgcp2_heap_write_array16(m.get(), 0, nullptr, nullptr), AUD_SUCCESS);
    cmm_options_t options;
    QCOMPARE(cmmp_read_options(m.get(), &options), AUD_ERR_NODATA);

    // The information's version bytes are the low bytes of their elements.
    m = message();
    // Taken whole, 0x0101 would be 257, but it reads as major version 1; likewise 0x0202 gives
    // minor version 2. Build number and network count are full 16-bit elements.
    const uint16_t elements[4] = {0x0101, 0x0202, 3, 2};
    QCOMPARE(dgcp2_heap_write_array16(m.get(), 4, elements, nullptr), AUD_SUCCESS);
    QCOMPARE(cmmp_read_info(m.get(), &info), AUD_SUCCESS);
    QCOMPARE(int(info.version.major), 1);
    QCOMPARE(int(info.version.minor), 2);
    QCOMPARE(int(info.version.build), 3);
    QCOMPARE(int(cmm_info_max_dante_networks(&info)), 2);
}

void TestDanteConmonCmm::configurationRecords()
{
    const cmm_options_t options = twoOptions();
    cmm_config_t config;
    memset(&config, 0, sizeof config);
    const uint8_t unknown[6] = {1, 2, 3, 4, 5, 6};
    // An interface is added by address and must be among the options. A refused address leaves the
    // count unchanged, so the configuration stays usable.
    QCOMPARE(cmm_config_add_interface(&config, &options, unknown), AUD_ERR_INVALIDDATA);
    QCOMPARE(int(cmm_config_num_interfaces(&config)), 0);
    QCOMPARE(cmm_config_add_interface(&config, &options, kMacEn0), AUD_SUCCESS);
    // A null interface takes up a slot like a real one. With en0 before it the configuration is
    // full, so adding en1 fails for lack of room even though the options offer it.
    QCOMPARE(cmm_config_add_null_interface(&config), AUD_SUCCESS);
    QCOMPARE(cmm_config_add_interface(&config, &options, kMacEn1), AUD_ERR_INVALIDPARAMETER);
    QVERIFY(!cmm_interface_is_configured(cmm_config_interface_at_index(&config, 1)));
    QVERIFY(cmm_config_interface_with_mac_address(&config, kMacEn0));
    QVERIFY(!cmm_config_interface_at_index(&config, 2));
    QVERIFY(cmm_options_interface_with_name(&options, L"en1"));
    QVERIFY(!cmm_options_interface_with_name(&options, L"en2"));
    cmm_config_reset(&config);
    QCOMPARE(int(cmm_config_num_interfaces(&config)), 0);
}

// Each row lists the slots of a configuration separated by commas, with "-" for a null interface.
// The values must follow the order and types of the columns, because validation() fetches them by
// name and type.
void TestDanteConmonCmm::validation_data()
{
    QTest::addColumn<int>("networks");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<bool>("valid");
    QTest::newRow("one offered interface") << 1 << "en0" << true;
    QTest::newRow("offered and null on a redundant system") << 2 << "en0,-" << true;
    QTest::newRow("the same interface in both slots") << 2 << "en0,en0" << false;
    QTest::newRow("two interfaces, one Dante network") << 1 << "en0,en1" << false;
    QTest::newRow("only null interfaces") << 2 << "-" << false;
    QTest::newRow("an interface not offered") << 1 << "wl0" << false;
}

void TestDanteConmonCmm::validation()
{
    QFETCH(int, networks);
    QFETCH(QString, entries);
    QFETCH(bool, valid);
    const cmm_options_t options = twoOptions();
    cmm_info_t info = {{1, 0, 0}, uint16_t(networks)};
    cmm_config_t config;
    memset(&config, 0, sizeof config);
    for (const QString &slot : entries.split(',')) {
        // The increment both picks the slot and counts it, so a null interface counts too. For
        // "en0,-" the result is two interfaces, the second left entirely zero because no name
        // matches "-".
        cmm_interface_t &entry = config.interfaces[config.num_interfaces++];
        memset(&entry, 0, sizeof entry);
        if (slot == "en0")
            entry = iface(L"en0", kMacEn0);
        else if (slot == "en1")
            entry = iface(L"en1", kMacEn1);
        else if (slot == "wl0")
            entry = iface(L"wl0", {9, 9, 9, 9, 9, 9});
    }
    QCOMPARE(cmm_config_validate(&config, &info, &options), valid);
}

void TestDanteConmonCmm::texts()
{
    QCOMPARE(QByteArray(cmm_system_status_to_string(CMM_SYSTEM_STATUS_OPTIONS_CHANGED)), QByteArray("Options Changed"));
    // A status without a text yields a placeholder instead of null, so the result can be printed
    // unchecked.
    QCOMPARE(QByteArray(cmm_system_status_to_string(7)), QByteArray("???"));
    QCOMPARE(QByteArray(cmmp_status_to_string(0x0081)), QByteArray("Not connected"));
    QCOMPARE(QByteArray(cmmp_status_to_string(CMMP_SC_INVALID_STATE)), QByteArray("Invalid State"));
    // The cast gives both operands of the comparison the same type. Protocol status codes are a
    // separate number range from the library's errors, and this mapping is what turns one into the
    // other.
    QCOMPARE(cmmp_status_to_error(CMMP_SC_INVALID_STATE), aud_error_t(AUD_ERR_INVALIDSTATE));
    QCOMPARE(cmmp_status_to_error(CMMP_SC_INVALID_API), aud_error_t(AUD_ERR_INVALIDDATA));
    QCOMPARE(cmmp_status_to_error(0x0082), aud_error_t(AUD_ERR_NOBUFS));
}

void TestDanteConmonCmm::logLines()
{
    TestEnv env;
    cmm_state_t state;
    memset(&state, 0, sizeof state);
    // The changing status makes the log include the pending configuration. It has no interfaces
    // here, so its heading appears with nothing below it.
    state.system_status = CMM_SYSTEM_STATUS_CHANGING;
    strcpy(state.dante_device_name, "host");
    state.current_config.num_interfaces = 1;
    state.current_config.interfaces[0] = iface(L"en0", kMacEn0);
    state.num_processes = 1;
    strcpy(state.processes[0].name, "test");
    state.processes[0].id = 12;
    cmm_log_state(env.env()->log, AUD_LOGLEVEL_DEBUG, &state, "> ");
    // The prefix starts every line, and nested entries are indented by two more spaces after it. A
    // process line gives index, name, id and whether it locks the configuration.
    const QStringList expected = {"> System status: Changing", "> Device Name: host", "> Current config:",
                                  ">   Interface 0: en0 (00:1d:c1:aa:bb:cc)", "> Pending config:", "> Processes:",
                                  ">   0: test 12 false"};
    QCOMPARE(env.lines(), expected);
}

// Supplies a main() without a GUI application, so the tests need no display. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDanteConmonCmm)
#include "tst_dante_conmon_cmm.moc"
