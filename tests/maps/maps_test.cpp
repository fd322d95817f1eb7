// The register maps without an adapter: what a file may say and the faults it is refused for
// (with file and line), registers decoded into fields, field writes encoded, and the standard
// PHY map against IEEE 802.3's own bit names.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

#include "maps/Decode.h"
#include "maps/Map.h"
#include "maps/Phy.h"

namespace {

// Feeds YAML text to maps::ParseMap and follows the result through the maps functions, with no
// device involved. A parsed Device supplies the registers that Decode and FromBytes interpret, and
// the targets that ParseAssignment checks before Apply merges a value. The PHY tests parse the
// text of BuiltInPhyMap and hold it against tables of bit names, while the summary tests pass
// plain register values. The tests share nothing but the constant text here, so they can run in
// any order.
const char* const kGood = R"(devices:
  - name: dev
    bus: 1
    address: 0x50
    register-size: 1
    description: a test device
    registers:
      - name: ctrl
        address: 0x01
        size: 1
        access: rw
        read-changes: false
        reset: 0x00
        fields:
          - name: mode
            bits: 7:6
            values: {0: sleep, 1: forced, 3: normal}
          - name: on
            bits: 5
      - name: word
        address: 0x02
        size: 2
        order: little
        access: ro
      - name: fifo
        address: 0x03
        read-changes: true
)";

TEST(MapParse, GoodFileGivesItsDevicesRegistersAndFields)
{
    // The vector has to stay in scope, because dev below is a reference into it and not a copy.
    const std::vector<maps::Device> devices = maps::ParseMap(kGood, "good.yaml");
    // An ASSERT ends the test here, since devices[0] on an empty vector would be undefined
    // behaviour.
    ASSERT_EQ(devices.size(), 1u);
    const maps::Device& dev = devices[0];
    EXPECT_EQ(dev.name, "dev");
    EXPECT_EQ(dev.bus, 1);
    EXPECT_EQ(dev.address, 0x50u);
    const maps::Register* ctrl = dev.FindRegister("ctrl");
    // A null result must stop the test before ctrl is dereferenced below.
    ASSERT_NE(ctrl, nullptr);
    ASSERT_EQ(ctrl->fields.size(), 2u);
    // A range is written high bit first with both ends included, so 7:6 gives high 7 and low 6.
    EXPECT_EQ(ctrl->fields[0].high, 7u);
    EXPECT_EQ(ctrl->fields[0].low, 6u);
    // at() throws if key 3 is absent, so a lost value name fails the test.
    EXPECT_EQ(ctrl->fields[0].values.at(3), "normal");
    // A lone number describes a one-bit field, here bit 5.
    EXPECT_EQ(ctrl->fields[1].low, 5u);
    const maps::Register* word = dev.FindRegister("word");
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(word->littleEndian);
    // Access ro is what makes the register not writable. The assignment test relies on the same
    // entry to see a write refused.
    EXPECT_FALSE(word->Writable());
    // The fifo entry gives no size, order or access, so parsing it also shows that those keys may
    // be left out.
    EXPECT_TRUE(dev.FindRegister("fifo")->readChanges);
}

// Each fault, with the line it is reported at.
TEST(MapParse, BadFilesAreRefusedWithFileAndLine)
{
    const std::string head = "devices:\n  - name: dev\n    bus: 1\n    address: 0x50\n"
                             "    registers:\n";
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"unknown key", head + "      - name: r\n        address: 1\n        colour: red\n",
         "bad.yaml:8: unknown key 'colour'"},
        {"register without name", head + "      - address: 1\n",
         "bad.yaml:6: a register without a name"},
        {"register without address", head + "      - name: r\n",
         "bad.yaml:6: register r without an address"},
        {"device without address", "devices:\n  - name: dev\n    bus: 1\n    registers: []\n",
         "bad.yaml:2: device dev without an address"},
        {"overlapping fields",
         head + "      - name: r\n        address: 1\n        fields:\n"
                "          - {name: a, bits: \"7:4\"}\n          - {name: b, bits: \"4:0\"}\n",
         "bad.yaml:10: field b overlaps"},
        {"bits beyond the register",
         head + "      - name: r\n        address: 1\n        fields:\n          - {name: a, bits: "
                "8}\n",
         "bad.yaml:9: bits '8' of field a are beyond the 8 bits"},
        {"duplicate register",
         head + "      - {name: r, address: 1}\n      - {name: r, address: 2}\n",
         "bad.yaml:7: register r twice"},
        {"duplicate field",
         head + "      - name: r\n        address: 1\n        fields:\n"
                "          - {name: a, bits: 1}\n          - {name: a, bits: 2}\n",
         "bad.yaml:10: field a twice"},
        {"duplicate device",
         "devices:\n  - {name: d, bus: 1, address: 1, registers: []}\n"
         "  - {name: d, bus: 1, address: 2, registers: []}\n",
         "bad.yaml:3: device d twice"},
        {"value beyond its field",
         head + "      - name: r\n        address: 1\n        fields:\n"
                "          - {name: a, bits: \"1:0\", values: {4: big}}\n",
         "bad.yaml:9: value 4 is beyond the 2 bits of field a"},
        {"register address beyond register-size", head + "      - {name: r, address: 0x100}\n",
         "bad.yaml:6: register r address 0x100 is beyond the 1-byte register address"},
        {"register size beyond 4", head + "      - {name: r, address: 1, size: 5}\n",
         "bad.yaml:6: register r size 5 is not 1 to 4 bytes"},
        {"not YAML", "devices: [\n", "bad.yaml:2:"},
        {"mmd beyond 31",
         "devices:\n  - name: p\n    kind: mdio\n    registers:\n"
         "      - name: r\n        mmd: 32\n        address: 1\n",
         "bad.yaml:6: register r mmd 32 is not an MMD device, 1 to 31"},
        {"mmd 0, reserved",
         "devices:\n  - name: p\n    kind: mdio\n    registers:\n      - {name: r, mmd: 0, "
         "address: 1}\n",
         "bad.yaml:5: register r mmd 0 is not an MMD device"},
        {"mmd not a number",
         "devices:\n  - name: p\n    kind: mdio\n    registers:\n"
         "      - name: r\n        mmd: pcs\n        address: 1\n",
         "bad.yaml:6: mmd 'pcs' is not a number"},
        {"mmd on an I2C device", head + "      - name: r\n        mmd: 3\n        address: 1\n",
         "bad.yaml:7: register r has an mmd, but only an MDIO device has MMDs"},
        {"MMD address beyond 16 bits",
         "devices:\n  - name: p\n    kind: mdio\n    registers:\n"
         "      - name: r\n        mmd: 3\n        address: 0x10000\n",
         "bad.yaml:7: register r address 0x10000 is beyond 0xFFFF"},
    };
    for (const auto& [what, text, expected] : cases) {
        // The message has to be inspected, not just the fact of a throw, hence a try block. An
        // exception of another type is not caught here and fails the whole test.
        try {
            // The returned devices are dropped, because a correct parser never gets as far as
            // returning them.
            maps::ParseMap(text, "bad.yaml");
            // Reached only when nothing was thrown. ADD_FAILURE is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << what << ": accepted";
        } catch (const maps::CMapError& e) {
            // rfind with position 0 can match only at the very start, so this is a prefix test.
            // The message may go on after the expected part, but the file name and line must come
            // first.
            EXPECT_EQ(e.message.rfind(expected, 0), 0u) << what << ": " << e.message;
        }
    }
}

// Decode lists the described fields first to last and turns the bits no field covers into an entry
// called reserved, so that the whole register value can be seen in the result.
TEST(MapDecode, FieldsMeaningsAndUndescribedBitsAsReserved)
{
    // ParseMap returns a temporary vector, so the element is copied out. A reference to it would
    // dangle once this statement ends.
    const maps::Device dev = maps::ParseMap(kGood, "good.yaml")[0];
    // 0xF3 is 1111 0011 in binary: bits 7:6 are 11, which is 3, bit 5 is 1, and the remaining bits
    // 4:0 are 1 0011, which is 0x13.
    const auto fields = maps::Decode(*dev.FindRegister("ctrl"), 0xF3);
    // Two described fields plus one reserved entry. The indexing below depends on this count.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].name, "mode");
    EXPECT_EQ(fields[0].bits, "7:6");
    EXPECT_EQ(fields[0].value, 3u);
    EXPECT_EQ(fields[0].meaning, "normal");
    EXPECT_EQ(fields[1].name, "on");
    EXPECT_EQ(fields[1].value, 1u);
    // The meaning is optional and stays empty for a field whose map entry lists no values.
    EXPECT_FALSE(fields[1].meaning);
    EXPECT_EQ(fields[2].name, "reserved");
    EXPECT_EQ(fields[2].bits, "4:0");
    EXPECT_EQ(fields[2].value, 0x13u);
    // Bytes as the bus carries them, by the register's order.
    const uint8_t bytes[] = {0x34, 0x12};
    // With little order the first byte is the low one: 0x34 + 0x12 * 256 = 0x1234. Read the other
    // way round, the bytes would give 0x3412.
    EXPECT_EQ(maps::FromBytes(*dev.FindRegister("word"), bytes), 0x1234u);
    // The reverse of FromBytes, giving back the same two bytes. Access plays no part in the
    // encoding: word is read-only and still encodes.
    EXPECT_EQ(maps::ToBytes(*dev.FindRegister("word"), 0x1234), (std::vector<uint8_t>{0x34, 0x12}));
}

// ParseAssignment checks the target and value against the map and throws on a bad one. Apply then
// merges the accepted value into the register's old content, so a caller needs that content before
// it can write a single field.
TEST(MapAssignment, FieldWritesChangeOnlyTheirBitsAndBadValuesAreRefused)
{
    const maps::Device dev = maps::ParseMap(kGood, "good.yaml")[0];
    const maps::Assignment byName = maps::ParseAssignment(dev, "ctrl.mode", "forced");
    // The name forced stands for 1. Clearing bits 7:6 of 0xFF leaves 0x3F, and 1 shifted to bit 6
    // adds 0x40, which makes 0x7F.
    EXPECT_EQ(maps::Apply(byName, 0xFF), 0x7Fu);
    // Bit 5 weighs 0x20, so clearing it takes 0xFF to 0xDF.
    EXPECT_EQ(maps::Apply(maps::ParseAssignment(dev, "ctrl.on", "0"), 0xFF), 0xDFu);
    // A target without a field part covers the whole register, so nothing of the old 0xFF
    // survives.
    EXPECT_EQ(maps::Apply(maps::ParseAssignment(dev, "ctrl", "0x5A"), 0xFF), 0x5Au);
    // Each row is a target, a value and a piece of the message. The value 4 needs three bits where
    // mode has two, and 0x100 needs nine where ctrl has eight. A negative number is refused as no
    // number at all, and neither is cut down to fit.
    const std::vector<std::tuple<std::string, std::string, std::string>> refused = {
        {"ctrl.mode", "4", "value 4 for dev.ctrl.mode is beyond its 2 bits"},
        {"ctrl.mode", "fast", "is not a number nor one of sleep, forced, normal"},
        {"ctrl.on", "-1", "is not a number"},
        {"ctrl", "0x100", "beyond its 8 bits"},
        {"word", "1", "dev.word is read-only"},
        {"nope.mode", "1", "has no register 'nope'"},
        {"ctrl.nope", "1", "has no field 'nope'"},
    };
    for (const auto& [target, value, expected] : refused) {
        try {
            maps::ParseAssignment(dev, target, value);
            ADD_FAILURE() << target << "=" << value << ": accepted";
        } catch (const maps::CMapError& e) {
            // The text may stand anywhere in the message, unlike the prefix test for parse faults,
            // since no file position is expected here.
            EXPECT_NE(e.message.find(expected), std::string::npos) << e.message;
        }
    }
}

// Every defined bit of registers 0, 1, 4, 5, 6, 9, 10 and 15, written from IEEE 802.3 (22.2.4,
// 28.2.4.1, 40.5.1.1), against the built-in PHY map: decoding a register with only that bit set
// shows the bit under that name with value 1.
TEST(PhyMap, EveryStandardBitByItsName)
{
    // One expected row: register address, bit number and the name the map must give that bit.
    struct Bit {
        uint32_t reg;
        unsigned bit;
        const char* name;
    };
    // Only one-bit fields belong in this table, because the loop below compares the bit range with
    // a single number. Wider fields, such as the selector in register 4 or the idle error count in
    // register 10, are checked after the loop.
    const Bit standard[] = {
        {0, 15, "reset"},
        {0, 14, "loopback"},
        {0, 13, "speed_select_lsb"},
        {0, 12, "autoneg_enable"},
        {0, 11, "power_down"},
        {0, 10, "isolate"},
        {0, 9, "restart_autoneg"},
        {0, 8, "duplex_mode"},
        {0, 7, "collision_test"},
        {0, 6, "speed_select_msb"},
        {0, 5, "unidirectional_enable"},
        {1, 15, "100base_t4"},
        {1, 14, "100base_x_full_duplex"},
        {1, 13, "100base_x_half_duplex"},
        {1, 12, "10mbps_full_duplex"},
        {1, 11, "10mbps_half_duplex"},
        {1, 10, "100base_t2_full_duplex"},
        {1, 9, "100base_t2_half_duplex"},
        {1, 8, "extended_status"},
        {1, 7, "unidirectional_ability"},
        {1, 6, "mf_preamble_suppression"},
        {1, 5, "autoneg_complete"},
        {1, 4, "remote_fault"},
        {1, 3, "autoneg_ability"},
        {1, 2, "link_status"},
        {1, 1, "jabber_detect"},
        {1, 0, "extended_capability"},
        {4, 15, "next_page"},
        {4, 13, "remote_fault"},
        {4, 12, "extended_next_page"},
        {4, 11, "asymmetric_pause"},
        {4, 10, "pause"},
        {4, 9, "100base_t4"},
        {4, 8, "100base_tx_full_duplex"},
        {4, 7, "100base_tx"},
        {4, 6, "10base_t_full_duplex"},
        {4, 5, "10base_t"},
        {5, 15, "next_page"},
        {5, 14, "acknowledge"},
        {5, 13, "remote_fault"},
        {5, 12, "extended_next_page"},
        {5, 11, "asymmetric_pause"},
        {5, 10, "pause"},
        {5, 9, "100base_t4"},
        {5, 8, "100base_tx_full_duplex"},
        {5, 7, "100base_tx"},
        {5, 6, "10base_t_full_duplex"},
        {5, 5, "10base_t"},
        {6, 6, "receive_next_page_location_able"},
        {6, 5, "received_next_page_storage_location"},
        {6, 4, "parallel_detection_fault"},
        {6, 3, "link_partner_next_page_able"},
        {6, 2, "next_page_able"},
        {6, 1, "page_received"},
        {6, 0, "link_partner_autoneg_able"},
        {9, 12, "master_slave_manual_config_enable"},
        {9, 11, "master_slave_config_value"},
        {9, 10, "port_type"},
        {9, 9, "1000base_t_full_duplex"},
        {9, 8, "1000base_t_half_duplex"},
        {10, 15, "master_slave_config_fault"},
        {10, 14, "master_slave_config_resolution"},
        {10, 13, "local_receiver_status"},
        {10, 12, "remote_receiver_status"},
        {10, 11, "link_partner_1000base_t_full_duplex"},
        {10, 10, "link_partner_1000base_t_half_duplex"},
        {15, 15, "1000base_x_full_duplex"},
        {15, 14, "1000base_x_half_duplex"},
        {15, 13, "1000base_t_full_duplex"},
        {15, 12, "1000base_t_half_duplex"},
    };
    // Copied out of the temporary vector, so the register pointers taken below stay valid for the
    // whole test.
    const maps::Device phy = maps::ParseMap(maps::BuiltInPhyMap(), "phy.yaml")[0];
    for (const Bit& expected : standard) {
        const maps::Register* reg = nullptr;
        // The address alone is not enough: the same map holds MMD registers at addresses 0 and 1
        // too. A negative mmd marks a register that is reached directly.
        for (const maps::Register& r : phy.registers)
            if (r.mmd < 0 && r.address == expected.reg)
                reg = &r;
        // Fatal, because reg is dereferenced by the Decode call that follows.
        ASSERT_NE(reg, nullptr) << "register " << expected.reg;
        bool found = false;
        // Only the tested bit is set, for example 0x1000 for bit 12, so exactly one described
        // field should be non-zero.
        for (const maps::DecodedField& field : maps::Decode(*reg, 1u << expected.bit)) {
            // A one-bit field has its plain number as range, without a colon. If the map folded
            // the bit into a wider field, no range would match and found would stay false.
            if (field.bits == std::to_string(expected.bit)) {
                found = true;
                EXPECT_EQ(field.name, expected.name) << expected.reg << "." << expected.bit;
                EXPECT_EQ(field.value, 1u);
            } else if (field.name != "reserved") {
                // Another named field showing a value here would mean that it covers the tested
                // bit as well. Reserved entries are left out of this check.
                EXPECT_EQ(field.value, 0u)
                    << expected.reg << "." << expected.bit << " shows in " << field.name;
            }
        }
        // Catches a bit that the map does not describe on its own, for instance one swallowed by a
        // wider reserved range.
        EXPECT_TRUE(found) << expected.reg << "." << expected.bit << " " << expected.name;
    }
    // Multi-bit fields: the identifier, the selector, test mode and the idle error count.
    const auto id2 = maps::Decode(*phy.FindRegister("phy_id2"), 0xABCD);
    // 0xABCD is 1010 1011 1100 1101 in binary. Cut at 15:10, 9:4 and 3:0 it gives 101010, 111100
    // and 1101, the three values below.
    ASSERT_EQ(id2.size(), 3u);
    EXPECT_EQ(id2[0].value, 0x2Au); // OUI bits 19-24: 15:10
    EXPECT_EQ(id2[1].value, 0x3Cu); // model: 9:4
    EXPECT_EQ(id2[2].value, 0xDu);  // revision: 3:0
    // Entries run from the high bits to the low ones, so back() is the selector at the bottom of
    // the register, where value 1 has a name in the map.
    EXPECT_EQ(maps::Decode(*phy.FindRegister("autoneg_advertisement"), 0x0001).back().meaning,
              "IEEE 802.3");
    // The lowest field must take all eight low bits: 0xFF comes back whole, so no bit is split off
    // as another field or as reserved.
    EXPECT_EQ(maps::Decode(*phy.FindRegister("master_slave_status"), 0x00FF).back().value, 0xFFu);
    // Register 0 bits 4:0 are reserved: shown raw, never named.
    const auto control = maps::Decode(*phy.FindRegister("control"), 0x001F);
    // The five neighbouring bits come out as one range, not as five separate entries.
    EXPECT_EQ(control.back().name, "reserved");
    EXPECT_EQ(control.back().bits, "4:0");
    EXPECT_EQ(control.back().value, 0x1Fu);
}

TEST(MapParse, MmdRegistersTakeSixteenBitAddresses)
{
    // One register without an mmd and one with, both within a single MDIO device. 0xFFFF is the
    // highest address accepted; 0x10000 is among the refused cases above.
    const maps::Device device = maps::ParseMap("devices:\n  - name: p\n    kind: mdio\n"
                                               "    registers:\n"
                                               "      - {name: c22, address: 20}\n"
                                               "      - {name: c45, mmd: 3, address: 0xFFFF}\n",
                                               "good.yaml")[0];
    // Without an mmd key the field holds -1, the mark by which the PHY map tests tell the two
    // kinds of register apart.
    EXPECT_EQ(device.FindRegister("c22")->mmd, -1);
    EXPECT_EQ(device.FindRegister("c45")->mmd, 3);
    EXPECT_EQ(device.FindRegister("c45")->address, 0xFFFFu);
    // The entry gives no size. An MDIO register is 16 bits wide, so two bytes apply.
    EXPECT_EQ(device.FindRegister("c45")->size, 2u);
}

// Every bit IEEE 802.3 clause 45 defines in the registers mdio show --mmd decodes, by the name
// the standard gives it; a bit the standard leaves reserved shows raw.
TEST(PhyMap, EveryClause45BitByItsName)
{
    // Like the table row of the earlier PHY test, with the MMD number added, since an address is
    // unique only within its MMD.
    struct Bit {
        int mmd;
        uint32_t reg;
        unsigned bit;
        const char* name;
    };
    // One-bit fields only, as the loop matches a single bit number. The wider fields, such as the
    // speed selection at 5:2, have their own checks below.
    const Bit standard[] = {
        // 45.2.1.1 PMA/PMD control 1
        {1, 0, 15, "reset"},
        {1, 0, 13, "speed_select_lsb"},
        {1, 0, 11, "low_power"},
        {1, 0, 6, "speed_select_msb"},
        {1, 0, 1, "pma_remote_loopback"},
        {1, 0, 0, "pma_local_loopback"},
        // 45.2.1.2 PMA/PMD status 1
        {1, 1, 7, "fault"},
        {1, 1, 2, "receive_link_status"},
        {1, 1, 1, "low_power_ability"},
        // 45.2.3.1 PCS control 1
        {3, 0, 15, "reset"},
        {3, 0, 14, "loopback"},
        {3, 0, 13, "speed_select_lsb"},
        {3, 0, 11, "low_power"},
        {3, 0, 10, "clock_stop_enable"},
        {3, 0, 6, "speed_select_msb"},
        // 45.2.3.2 PCS status 1
        {3, 1, 11, "tx_lpi_received"},
        {3, 1, 10, "rx_lpi_received"},
        {3, 1, 9, "tx_lpi_indication"},
        {3, 1, 8, "rx_lpi_indication"},
        {3, 1, 7, "fault"},
        {3, 1, 6, "clock_stop_capable"},
        {3, 1, 2, "pcs_receive_link_status"},
        {3, 1, 1, "low_power_ability"},
        // 45.2.3.9 EEE control and capability
        {3, 20, 13, "100gbase_r_deep_sleep"},
        {3, 20, 12, "100gbase_r_fast_wake"},
        {3, 20, 9, "40gbase_r_deep_sleep"},
        {3, 20, 8, "40gbase_r_fast_wake"},
        {3, 20, 6, "10gbase_kr_eee"},
        {3, 20, 5, "10gbase_kx4_eee"},
        {3, 20, 4, "1000base_kx_eee"},
        {3, 20, 3, "10gbase_t_eee"},
        {3, 20, 2, "1000base_t_eee"},
        {3, 20, 1, "100base_tx_eee"},
        // 45.2.7.1 AN control
        {7, 0, 15, "an_reset"},
        {7, 0, 13, "extended_next_page_control"},
        {7, 0, 12, "autoneg_enable"},
        {7, 0, 9, "restart_autoneg"},
        // 45.2.7.2 AN status
        {7, 1, 9, "parallel_detection_fault"},
        {7, 1, 7, "extended_next_page_status"},
        {7, 1, 6, "page_received"},
        {7, 1, 5, "autoneg_complete"},
        {7, 1, 4, "remote_fault"},
        {7, 1, 3, "autoneg_ability"},
        {7, 1, 2, "link_status"},
        {7, 1, 0, "link_partner_autoneg_ability"},
        // 45.2.7.13 EEE advertisement, 45.2.7.14 EEE link partner ability
        {7, 60, 6, "10gbase_kr_eee"},
        {7, 60, 5, "10gbase_kx4_eee"},
        {7, 60, 4, "1000base_kx_eee"},
        {7, 60, 3, "10gbase_t_eee"},
        {7, 60, 2, "1000base_t_eee"},
        {7, 60, 1, "100base_tx_eee"},
        {7, 61, 6, "10gbase_kr_eee"},
        {7, 61, 5, "10gbase_kx4_eee"},
        {7, 61, 4, "1000base_kx_eee"},
        {7, 61, 3, "10gbase_t_eee"},
        {7, 61, 2, "1000base_t_eee"},
        {7, 61, 1, "100base_tx_eee"},
    };
    const maps::Device phy = maps::ParseMap(maps::BuiltInPhyMap(), "phy.yaml")[0];
    // Matches MMD and address together and returns null when there is no such register. The
    // pointer leads into phy.registers, so it is good only while phy lives.
    auto find = [&](int mmd, uint32_t address) -> const maps::Register* {
        for (const maps::Register& r : phy.registers)
            if (r.mmd == mmd && r.address == address)
                return &r;
        return nullptr;
    };
    for (const Bit& expected : standard) {
        const maps::Register* reg = find(expected.mmd, expected.reg);
        ASSERT_NE(reg, nullptr) << "register " << expected.mmd << "." << expected.reg;
        bool found = false;
        for (const maps::DecodedField& field : maps::Decode(*reg, 1u << expected.bit)) {
            if (field.bits == std::to_string(expected.bit)) {
                found = true;
                EXPECT_EQ(field.name, expected.name)
                    << expected.mmd << "." << expected.reg << "." << expected.bit;
                EXPECT_EQ(field.value, 1u);
            } else if (field.name != "reserved") {
                // Bit 13 of 1.0, for example, must leave the speed selection at 5:2 at zero.
                EXPECT_EQ(field.value, 0u) << expected.mmd << "." << expected.reg << "."
                                           << expected.bit << " shows in " << field.name;
            }
        }
        EXPECT_TRUE(found) << expected.mmd << "." << expected.reg << "." << expected.bit << " "
                           << expected.name;
    }
    // The speed selection 5:2 of 1.0 and 3.0 counts only where bits 13 and 6 are both set: its
    // value is shown raw, never named as if it held alone.
    for (const int mmd : {1, 3}) {
        // 0x0058 sets bits 6, 4 and 3, so 5:2 reads 0110, which is 6. Bit 13 is clear, so this is
        // a case where the selection does not apply. The loop above has already asserted that 1.0
        // and 3.0 exist, which makes the dereference valid.
        const auto control = maps::Decode(*find(mmd, 0), 0x0058);
        // Looked up by its bit range, so the check does not depend on how many entries come before
        // it.
        const auto speed =
            std::find_if(control.begin(), control.end(),
                         [](const maps::DecodedField& f) { return f.bits == "5:2"; });
        // The iterator may not be dereferenced at end(), so the test stops here if the field is
        // missing.
        ASSERT_NE(speed, control.end()) << mmd;
        EXPECT_EQ(speed->name, "speed_selection");
        EXPECT_EQ(speed->value, 6u);
        // The streamed part is evaluated only when the check fails, which is when the meaning
        // holds a value.
        EXPECT_FALSE(speed->meaning) << *speed->meaning;
    }
    // 1.2 and 1.3 are the identifier of 22.2.4.3.1; 3.22 a 16-bit counter.
    const auto id2 = maps::Decode(*find(1, 3), 0xABCD);
    ASSERT_EQ(id2.size(), 3u);
    EXPECT_EQ(id2[0].value, 0x2Au);
    EXPECT_EQ(id2[1].value, 0x3Cu);
    EXPECT_EQ(id2[2].value, 0xDu);
    // A counter must come out as one field over all 16 bits, so the first entry already carries
    // the full value.
    EXPECT_EQ(maps::Decode(*find(3, 22), 0xFFFF).front().value, 0xFFFFu);
    // 7.60 bit 0 is reserved: raw, never named.
    const auto advertisement = maps::Decode(*find(7, 60), 0x0001);
    EXPECT_EQ(advertisement.back().name, "reserved");
    EXPECT_EQ(advertisement.back().value, 1u);
}

// PhyMmdSummary works from a map keyed by MMD and address, so register contents can be made up
// without a PHY.
TEST(PhyMmdSummary, EeeFromTheAdvertisementAndThePartner)
{
    using R = std::map<maps::MmdAddress, uint32_t>;
    // Modes are named from the low bit upwards: 0x0006 has bits 1 and 2, giving 100BASE-TX and
    // 1000BASE-T, and 0x0078 has bits 3 to 6. The third row has no 7.61, which counts as a partner
    // with none, and its 3.20 value does not show in the text. In the last row only reserved bit 0
    // is advertised, so the list is none.
    const std::vector<std::pair<R, std::string>> cases = {
        {{{{7, 60}, 0x0006}, {{7, 61}, 0x0006}},
         "EEE: advertised 100BASE-TX 1000BASE-T, link partner 100BASE-TX 1000BASE-T"},
        {{{{7, 60}, 0x0004}, {{7, 61}, 0x0000}}, "EEE: advertised 1000BASE-T, link partner none"},
        {{{{7, 60}, 0x0078}, {{3, 20}, 0x0006}},
         "EEE: advertised 10GBASE-T 1000BASE-KX 10GBASE-KX4 10GBASE-KR, link partner none"},
        {{{{7, 60}, 0x0001}, {{7, 61}, 0x0008}}, "EEE: advertised none, link partner 10GBASE-T"},
    };
    for (const auto& [registers, expected] : cases)
        EXPECT_EQ(maps::PhyMmdSummary(registers), expected);
}

// A mode counts only if both ends offer it, and the best common one is reported. With
// auto-negotiation off, the speed and duplex bits of register 0 decide instead.
TEST(PhySummary, ResolvesByTheStandardsPriority)
{
    using R = std::map<uint32_t, uint32_t>;
    // Bit 12 belongs to register 0, bits 2 and 5 to register 1.
    const uint32_t anOn = 1u << 12, linkUp = 1u << 2, anDone = 1u << 5;
    // Registers 4 and 5 are compared bit by bit. 0x01E1 and 0x41E1 share bits 5 to 8, and bit 8
    // wins. In the second row, bit 9 of register 9 meets bit 11 of register 10, so gigabit wins.
    // 0x0061 and 0x4381 share only selector bit 0, hence no mode. 0x03E1 and 0x4281 share bits 9
    // and 7, and 100BASE-T4 goes before half-duplex 100BASE-TX. In the forced rows 0x2100 sets
    // bits 13 and 8, while 0x0040 sets bit 6 alone.
    const std::vector<std::pair<R, std::string>> cases = {
        {{{0, anOn}, {1, linkUp | anDone}, {4, 0x01E1}, {5, 0x41E1}},
         "link up, 100BASE-TX full duplex, auto-negotiation complete"},
        {{{0, anOn}, {1, linkUp | anDone}, {4, 0x01E1}, {5, 0x40A1}, {9, 0x0200}, {10, 0x0800}},
         "link up, 1000BASE-T full duplex, auto-negotiation complete"},
        {{{0, anOn}, {1, linkUp | anDone}, {4, 0x0061}, {5, 0x4381}},
         "link up, no mode in common, auto-negotiation complete"},
        {{{0, anOn}, {1, linkUp | anDone}, {4, 0x03E1}, {5, 0x4281}},
         "link up, 100BASE-T4, auto-negotiation complete"},
        {{{0, anOn}, {1, linkUp | anDone}, {4, 0x0041}, {5, 0x4061}},
         "link up, 10BASE-T full duplex, auto-negotiation complete"},
        {{{0, anOn}, {1, 0}}, "link down, auto-negotiation not complete"},
        {{{0, 0x2100}, {1, linkUp}}, "link up, 100 Mb/s full duplex, auto-negotiation off"},
        {{{0, 0x0040}, {1, 0}}, "link down, 1000 Mb/s half duplex, auto-negotiation off"},
    };
    for (const auto& [registers, expected] : cases)
        EXPECT_EQ(maps::PhySummary(registers), expected);
}

} // namespace
