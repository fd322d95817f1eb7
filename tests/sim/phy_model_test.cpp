// The simulated PHY as a PHY: reset, negotiation by the standard's priority, forced modes, power
// down with its latched link drop, and the MMD registers reached through registers 13 and 14.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "sim/Phy.h"
#include "sim/SimulatedAdapter.h"

using sim::CLinkMode;
using sim::CPhy;

namespace {

constexpr int kControl = 0, kStatus = 1, kAdvertise = 4, kGigabitControl = 9;
constexpr int kMmdControl = 13, kMmdData = 14, kMode = CPhy::kModeRegister;

// Register 17 as the model reports a running link.
uint16_t ModeWord(int mbps, bool full)
{
    const uint16_t speed = mbps == 1000 ? 2 : mbps == 100 ? 1 : 0;
    return static_cast<uint16_t>(speed << CPhy::kModeSpeedShift) |
           (full ? CPhy::kModeFullDuplex : 0) | CPhy::kModeResolved | CPhy::kModeLink;
}

void Restart(CPhy& phy)
{
    phy.Write(kControl, CPhy::kControlAutoNegotiation | CPhy::kControlRestart);
}

struct Negotiation {
    const char* what;
    uint16_t advertise, gigabitAdvertise, partner, gigabitPartner;
    CLinkMode mode;
};

// Each row offers the mode it names and everything below it on one side at least, so that only
// the priority picks the answer.
const Negotiation kNegotiations[] = {
    {"1000BASE-T full over all", 0x03E1, 0x0300, 0x03E1, 0x0C00, {1000, true}},
    {"1000BASE-T half over 100BASE-TX full", 0x03E1, 0x0300, 0x03E1, 0x0400, {1000, false}},
    {"100BASE-TX full over 100BASE-T4", 0x03E1, 0x0000, 0x03E1, 0x0C00, {100, true}},
    {"100BASE-T4 over 100BASE-TX half", 0x02E1, 0x0000, 0x03E1, 0x0000, {100, false}},
    {"100BASE-TX half over 10BASE-T full", 0x00E1, 0x0300, 0x03E1, 0x0000, {100, false}},
    {"10BASE-T full over 10BASE-T half", 0x0061, 0x0000, 0x0161, 0x0000, {10, true}},
    {"10BASE-T half alone", 0x0021, 0x0000, 0x01A1, 0x0000, {10, false}},
    {"nothing shared", 0x0101, 0x0200, 0x0081, 0x0400, {}},
    {"the defaults: 1000BASE-T full",
     CPhy::kAdvertise,
     CPhy::kGigabitAdvertise,
     CPhy::kPartner,
     CPhy::kGigabitPartner,
     {1000, true}},
};

} // namespace

TEST(PhyModel, NegotiatesTheBestSharedModeByTheStandardsPriority)
{
    for (const Negotiation& n : kNegotiations) {
        SCOPED_TRACE(n.what);
        EXPECT_EQ(
            sim::ResolveLinkMode(n.advertise, n.partner, n.gigabitAdvertise, n.gigabitPartner),
            n.mode);
        // The same through the registers: advertise, restart, and read what came of it.
        CPhy phy;
        phy.SetPartner(n.partner, n.gigabitPartner);
        phy.Write(kAdvertise, n.advertise);
        phy.Write(kGigabitControl, n.gigabitAdvertise);
        Restart(phy);
        EXPECT_EQ(phy.Read(kControl), CPhy::kControlAutoNegotiation); // restart clears itself
        EXPECT_EQ(phy.Read(5), n.partner);
        EXPECT_EQ(phy.Read(10) & 0x0C00, n.gigabitPartner);
        const bool up = n.mode.mbps != 0;
        EXPECT_EQ(phy.Read(kMode), up ? ModeWord(n.mode.mbps, n.mode.fullDuplex) : 0);
        phy.Read(kStatus); // the renegotiation dropped the link once
        EXPECT_EQ(phy.Read(kStatus),
                  CPhy::kStatusAbilities | (up ? CPhy::kStatusNegotiated | CPhy::kStatusLink : 0));
    }
}

TEST(PhyModel, NewAdvertisementTakesEffectOnlyAtARestart)
{
    CPhy phy;
    EXPECT_EQ(phy.Read(kMode), ModeWord(1000, true));
    phy.Write(kGigabitControl, 0);
    EXPECT_EQ(phy.Read(kMode), ModeWord(1000, true));
    Restart(phy);
    EXPECT_EQ(phy.Read(kMode), ModeWord(100, true));
    // Switching negotiation back on renegotiates as a restart does.
    phy.Write(kGigabitControl, 0x0100);
    phy.Write(kControl, 0x0000);
    phy.Write(kControl, CPhy::kControlAutoNegotiation);
    EXPECT_EQ(phy.Read(kMode), ModeWord(1000, false));
}

TEST(PhyModel, WithoutNegotiationTheControlBitsSetSpeedAndDuplex)
{
    struct Forced {
        uint16_t control;
        uint16_t mode;
    };
    const Forced table[] = {
        {0x0000, ModeWord(10, false)},
        {0x0100, ModeWord(10, true)},
        {0x2000, ModeWord(100, false)},
        {0x2100, ModeWord(100, true)},
        {0x0040, ModeWord(1000, false)},
        {0x0140, ModeWord(1000, true)},
        {0x2140, 0}, // both speed bits: reserved, no link
    };
    for (const Forced& f : table) {
        SCOPED_TRACE(f.control);
        CPhy phy;
        phy.Write(kControl, f.control);
        EXPECT_EQ(phy.Read(kControl), f.control);
        EXPECT_EQ(phy.Read(kMode), f.mode);
        phy.Read(kStatus);
        // No negotiation, so never "complete"; the link is up in any valid mode.
        EXPECT_EQ(phy.Read(kStatus), CPhy::kStatusAbilities | (f.mode ? CPhy::kStatusLink : 0));
    }
}

TEST(PhyModel, ResetRestoresTheDefaultsAndClearsItself)
{
    CPhy phy;
    phy.Write(kControl, 0x2100);
    phy.Write(kAdvertise, 0x0021);
    phy.Write(kGigabitControl, 0);
    phy.Write(16, 0x1234);
    phy.Write(kMmdControl, CPhy::kMmdAutoNegotiation);
    phy.Write(kMmdData, 60);
    phy.Write(kMmdControl, 0x4000 | CPhy::kMmdAutoNegotiation);
    phy.Write(kMmdData, 0);
    phy.Write(kControl, CPhy::kControlReset | 0x2100);
    EXPECT_EQ(phy.Read(kControl), CPhy::kDefaultControl);
    EXPECT_EQ(phy.Read(kAdvertise), CPhy::kAdvertise);
    EXPECT_EQ(phy.Read(kGigabitControl), CPhy::kGigabitAdvertise);
    EXPECT_EQ(phy.Read(16), 0);
    EXPECT_EQ(phy.Read(kMmdControl), 0);
    EXPECT_EQ(phy.MmdRead(CPhy::kMmdAutoNegotiation, 60), CPhy::kEeeAbilities);
    EXPECT_EQ(phy.Read(kMode), ModeWord(1000, true));
    EXPECT_EQ(phy.Read(kStatus), CPhy::kStatus & ~CPhy::kStatusLink); // dropped across the reset
    EXPECT_EQ(phy.Read(kStatus), CPhy::kStatus);
}

TEST(PhyModel, PowerDownTakesTheLinkDownAndTheStatusLatchesTheDrop)
{
    CPhy phy;
    EXPECT_EQ(phy.Read(kStatus), CPhy::kStatus); // at power-on: no drop seen
    phy.Write(kControl, CPhy::kDefaultControl | CPhy::kControlPowerDown);
    const uint16_t down = CPhy::kStatusAbilities; // no link, no negotiation
    EXPECT_EQ(phy.Read(kStatus), down);
    EXPECT_EQ(phy.Read(kStatus), down);
    EXPECT_EQ(phy.Read(kMode), 0);
    EXPECT_EQ(phy.MmdRead(CPhy::kMmdPcs, 1), 0x0002);
    phy.Write(kControl, CPhy::kDefaultControl);
    EXPECT_EQ(phy.Read(kMode), ModeWord(1000, true));
    EXPECT_EQ(phy.Read(kStatus), CPhy::kStatus & ~CPhy::kStatusLink); // the drop, once
    EXPECT_EQ(phy.Read(kStatus), CPhy::kStatus);                      // then the current state
    EXPECT_EQ(phy.MmdRead(CPhy::kMmdPcs, 1), 0x0006);
    // Writing the same control again leaves the running link alone.
    phy.Write(kControl, CPhy::kDefaultControl);
    EXPECT_EQ(phy.Read(kStatus), CPhy::kStatus);
}

TEST(PhyModel, MmdRegistersAtStart)
{
    struct Mmd {
        int device;
        uint16_t reg;
        uint16_t value;
    };
    const Mmd table[] = {
        {1, 0, 0x0040},  {1, 1, 0x0006},  {1, 2, CPhy::kId1}, {1, 3, CPhy::kId2}, {3, 0, 0x0000},
        {3, 1, 0x0006},  {3, 20, 0x0006}, {3, 22, 0},         {7, 0, 0x1000},     {7, 1, 0x002C},
        {7, 60, 0x0006}, {7, 61, 0x0006}, {1, 4, 0},          {3, 21, 0},         {7, 62, 0},
        {2, 0, 0},       {30, 1, 0},      {31, 0xFFFF, 0},
    };
    for (const Mmd& m : table) {
        SCOPED_TRACE(std::to_string(m.device) + "." + std::to_string(m.reg));
        CPhy phy;
        EXPECT_EQ(phy.MmdRead(m.device, m.reg), m.value);
        // The same through registers 13 and 14.
        phy.Write(kMmdControl, static_cast<uint16_t>(m.device));
        phy.Write(kMmdData, m.reg);
        phy.Write(kMmdControl, static_cast<uint16_t>(0x4000 | m.device));
        EXPECT_EQ(phy.Read(kMmdData), m.value);
    }
}

TEST(PhyModel, MmdWritesKeepOnlyWhatTheRegisterHolds)
{
    CPhy phy;
    phy.MmdWrite(7, 60, 0xFFFF);
    EXPECT_EQ(phy.MmdRead(7, 60), CPhy::kEeeAbilities);
    phy.MmdWrite(7, 60, 0x0002);
    EXPECT_EQ(phy.MmdRead(7, 60), 0x0002);
    for (const auto& [device, reg] :
         std::vector<std::pair<int, uint16_t>>{{1, 1}, {1, 2}, {3, 20}, {3, 22}, {7, 61}, {5, 0}}) {
        const uint16_t before = phy.MmdRead(device, reg);
        phy.MmdWrite(device, reg, 0x5555);
        EXPECT_EQ(phy.MmdRead(device, reg), before) << device << "." << reg;
    }
    phy.MmdWrite(1, 0, 0x0800);
    EXPECT_EQ(phy.MmdRead(1, 0), 0x0800);
    phy.MmdWrite(1, 0, 0x8000); // reset: back to the default, the bit clear
    EXPECT_EQ(phy.MmdRead(1, 0), 0x0040);
    // 7.0 is clause 22's negotiation enable and restart.
    phy.MmdWrite(7, 0, 0x0000);
    EXPECT_EQ(phy.Read(kControl), CPhy::kDefaultControl & ~CPhy::kControlAutoNegotiation);
    EXPECT_EQ(phy.MmdRead(7, 1) & 0x0020, 0);
    phy.MmdWrite(7, 0, 0x1200);
    EXPECT_EQ(phy.Read(kControl), CPhy::kDefaultControl);
    EXPECT_EQ(phy.MmdRead(7, 1), 0x002C);
}

TEST(PhyModel, MmdAccessFunctions)
{
    CPhy phy;
    const uint16_t an = CPhy::kMmdAutoNegotiation;
    // Address (00): register 14 then reads back the address of that device.
    phy.Write(kMmdControl, an);
    phy.Write(kMmdData, 60);
    EXPECT_EQ(phy.Read(kMmdControl), an);
    EXPECT_EQ(phy.Read(kMmdData), 60);
    // Data (01): the address stays.
    phy.Write(kMmdControl, 0x4000 | an);
    EXPECT_EQ(phy.Read(kMmdData), 0x0006);
    EXPECT_EQ(phy.Read(kMmdData), 0x0006);
    phy.Write(kMmdData, 0x0002);
    EXPECT_EQ(phy.Read(kMmdData), 0x0002);
    // Data with post-increment on reads and writes (10): 60, 61, 62 in turn.
    phy.Write(kMmdControl, 0x8000 | an);
    EXPECT_EQ(phy.Read(kMmdData), 0x0002);
    EXPECT_EQ(phy.Read(kMmdData), 0x0006);
    EXPECT_EQ(phy.Read(kMmdData), 0);
    phy.Write(kMmdControl, an);
    EXPECT_EQ(phy.Read(kMmdData), 63);
    phy.Write(kMmdData, 60);
    phy.Write(kMmdControl, 0x8000 | an);
    phy.Write(kMmdData, 0x0004); // 60, then on to 61
    phy.Write(kMmdControl, an);
    EXPECT_EQ(phy.Read(kMmdData), 61);
    EXPECT_EQ(phy.MmdRead(an, 60), 0x0004);
    // Post-increment on writes only (11): reads stay, writes step.
    phy.Write(kMmdData, 60);
    phy.Write(kMmdControl, 0xC000 | an);
    EXPECT_EQ(phy.Read(kMmdData), 0x0004);
    EXPECT_EQ(phy.Read(kMmdData), 0x0004);
    phy.Write(kMmdData, 0x0006);
    phy.Write(kMmdControl, an);
    EXPECT_EQ(phy.Read(kMmdData), 61);
    EXPECT_EQ(phy.MmdRead(an, 60), 0x0006);
    // Each device keeps its own address; the reserved bits of register 13 read 0.
    phy.Write(kMmdControl, 0x3FE0 | CPhy::kMmdPma);
    EXPECT_EQ(phy.Read(kMmdControl), CPhy::kMmdPma);
    phy.Write(kMmdData, 2);
    phy.Write(kMmdControl, 0x8000 | CPhy::kMmdPma);
    EXPECT_EQ(phy.Read(kMmdData), CPhy::kId1);
    EXPECT_EQ(phy.Read(kMmdData), CPhy::kId2);
    phy.Write(kMmdControl, an);
    EXPECT_EQ(phy.Read(kMmdData), 61);
    // The address wraps at the end of the register space.
    phy.Write(kMmdData, 0xFFFF);
    phy.Write(kMmdControl, 0x8000 | an);
    EXPECT_EQ(phy.Read(kMmdData), 0);
    phy.Write(kMmdControl, an);
    EXPECT_EQ(phy.Read(kMmdData), 0);
}

TEST(PhyModel, OverTheCommandsOnlyAddressOneHasAPhy)
{
    sim::CSimulatedAdapter adapter;
    for (int phy = 0; phy < 32; ++phy) {
        const std::string p = std::to_string(phy);
        EXPECT_EQ(adapter.Execute("mdio write " + p + ",13,7\r\n"), "OK\r\n");
        EXPECT_EQ(adapter.Execute("mdio write " + p + ",14,61\r\n"), "OK\r\n");
        EXPECT_EQ(adapter.Execute("mdio write " + p + ",13,16391\r\n"), "OK\r\n");
        EXPECT_EQ(adapter.Execute("mdio read " + p + ",14\r\n"),
                  phy == 1 ? "OK,6\r\n" : "OK,65535\r\n")
            << phy;
        EXPECT_EQ(adapter.Execute("mdio read " + p + ",17\r\n"),
                  phy == 1 ? "OK,44032\r\n" : "OK,65535\r\n") // 1000 Mb/s, full duplex
            << phy;
    }
}
