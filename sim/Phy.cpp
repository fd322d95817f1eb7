#include "sim/Phy.h"

namespace sim {

namespace {

// Register 4/5 bits in the order of the standard's priority, after the two 1000BASE-T modes.
struct CBaseMode {
    uint16_t bit;
    CLinkMode mode;
};
constexpr CBaseMode kBaseModes[] = {
    {0x0100, {100, true}},  // 100BASE-TX full duplex
    {0x0200, {100, false}}, // 100BASE-T4
    {0x0080, {100, false}}, // 100BASE-TX
    {0x0040, {10, true}},   // 10BASE-T full duplex
    {0x0020, {10, false}},  // 10BASE-T
};

// Register 9 advertises 1000BASE-T full and half in bits 9 and 8; register 10 reports the
// partner's two bits higher.
constexpr uint16_t kGigabitFull = 0x0200;
constexpr uint16_t kGigabitHalf = 0x0100;
constexpr int kGigabitPartnerShift = 2;

constexpr uint16_t kMmdControlReset = 0x8000;
constexpr uint16_t kMmdLowPowerAbility = 0x0002;
constexpr uint16_t kMmdLink = 0x0004;
constexpr uint16_t kMmdNegotiationAbility = 0x0008;
constexpr uint16_t kMmdNegotiated = 0x0020;
constexpr uint16_t kPmaControlDefault = 0x0040; // 1000 Mb/s
constexpr uint16_t kMmdFunctionAddress = 0;
constexpr uint16_t kMmdFunctionData = 1;
constexpr uint16_t kMmdFunctionIncrement = 2;
constexpr uint16_t kMmdAccessBits = 0xC01F;

} // namespace

CLinkMode ResolveLinkMode(uint16_t advertise, uint16_t partner, uint16_t gigabitAdvertise,
                          uint16_t gigabitPartner)
{
    const uint16_t gigabit =
        gigabitAdvertise & static_cast<uint16_t>(gigabitPartner >> kGigabitPartnerShift);
    if (gigabit & kGigabitFull)
        return {1000, true};
    if (gigabit & kGigabitHalf)
        return {1000, false};
    const uint16_t common = advertise & partner;
    for (const CBaseMode& m : kBaseModes)
        if (common & m.bit)
            return m.mode;
    return {};
}

CPhy::CPhy()
{
    Reset();
    m_linkLatch = true; // at power-on nobody has seen the link go down yet
}

void CPhy::Reset()
{
    m_registers.fill(0);
    m_registers[0] = kDefaultControl;
    m_registers[2] = kId1;
    m_registers[3] = kId2;
    m_registers[4] = kAdvertise;
    m_registers[6] = kExpansion;
    m_registers[9] = kGigabitAdvertise;
    m_mmdAddress.fill(0);
    m_pmaControl = kPmaControlDefault;
    m_pcsControl = 0;
    m_eeeAdvertise = kEeeAbilities;
    Settle();
}

bool CPhy::LinkUp() const
{
    return !(m_registers[0] & kControlPowerDown) && m_mode.mbps != 0;
}

void CPhy::SetPartner(uint16_t base, uint16_t gigabit)
{
    m_partner = base;
    m_gigabitPartner = gigabit;
}

void CPhy::Settle()
{
    const uint16_t control = m_registers[0];
    const bool negotiate = control & kControlAutoNegotiation;
    if (negotiate) {
        m_mode = ResolveLinkMode(m_registers[4], m_partner, m_registers[9], m_gigabitPartner);
    } else {
        const bool fast = control & kControlSpeed100, gigabit = control & kControlSpeed1000;
        const int mbps = fast && gigabit ? 0 : gigabit ? 1000 : fast ? 100 : 10; // 0: reserved
        m_mode = {mbps, mbps != 0 && (control & kControlFullDuplex)};
    }
    m_negotiated = negotiate && LinkUp();
    m_linkLatch = false;
}

void CPhy::WriteControl(uint16_t value)
{
    if (value & kControlReset) {
        Reset(); // the link drops across a reset, so the latched link bit reads 0 once
        return;
    }
    const uint16_t old = m_registers[0];
    m_registers[0] = value & ~(kControlReset | kControlRestart);
    // Only what changes the link drops it: a restart, negotiation or power switched, or another
    // forced mode. Writing the same control again leaves a running link alone.
    const uint16_t linkBits = kControlAutoNegotiation | kControlPowerDown |
                              ((value & kControlAutoNegotiation)
                                   ? 0
                                   : kControlSpeed100 | kControlSpeed1000 | kControlFullDuplex);
    const bool restart = (value & kControlAutoNegotiation) && (value & kControlRestart);
    if (restart || ((old ^ m_registers[0]) & linkBits))
        Settle();
}

uint16_t CPhy::Read(int reg)
{
    switch (reg) {
    case 1: {
        uint16_t status = kStatusAbilities;
        if (m_negotiated)
            status |= kStatusNegotiated;
        if (m_linkLatch)
            status |= kStatusLink;
        m_linkLatch = LinkUp(); // the drop has been seen: from now on the current state
        return status;
    }
    case 5:
        return m_partner;
    case 10:
        return (m_gigabitPartner & (kGigabitPartner)) |
               (LinkUp() && m_mode.mbps == 1000 ? kGigabitReceiversOk : 0);
    case 14: {
        const uint16_t function = m_registers[13] >> 14;
        const int device = m_registers[13] & 0x1F;
        if (function == kMmdFunctionAddress)
            return m_mmdAddress[device];
        const uint16_t value = MmdRead(device, m_mmdAddress[device]);
        if (function == kMmdFunctionIncrement)
            ++m_mmdAddress[device];
        return value;
    }
    case 15:
        return kExtendedStatus;
    case kModeRegister: {
        if (!LinkUp())
            return 0;
        const uint16_t speed = m_mode.mbps == 1000 ? 2 : m_mode.mbps == 100 ? 1 : 0;
        return static_cast<uint16_t>(speed << kModeSpeedShift) |
               (m_mode.fullDuplex ? kModeFullDuplex : 0) | kModeResolved | kModeLink;
    }
    default:
        return m_registers[reg];
    }
}

void CPhy::Write(int reg, uint16_t value)
{
    switch (reg) {
    case 0:
        WriteControl(value);
        break;
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 8:
    case 10:
    case 11:
    case 12:
    case 15:
    case kModeRegister:
        break; // read-only or reserved
    case 13:
        m_registers[13] = value & kMmdAccessBits;
        break;
    case 14: {
        const uint16_t function = m_registers[13] >> 14;
        const int device = m_registers[13] & 0x1F;
        if (function == kMmdFunctionAddress) {
            m_mmdAddress[device] = value;
            break;
        }
        MmdWrite(device, m_mmdAddress[device], value);
        if (function != kMmdFunctionData) // both post-increment functions step on writes
            ++m_mmdAddress[device];
        break;
    }
    default:
        m_registers[reg] = value;
        break;
    }
}

uint16_t CPhy::MmdRead(int device, uint16_t reg) const
{
    const uint16_t link = LinkUp() ? kMmdLink : 0;
    switch (device) {
    case kMmdPma:
        switch (reg) {
        case 0:
            return m_pmaControl;
        case 1:
            return kMmdLowPowerAbility | link;
        case 2:
            return kId1;
        case 3:
            return kId2;
        }
        break;
    case kMmdPcs:
        switch (reg) {
        case 0:
            return m_pcsControl;
        case 1:
            return kMmdLowPowerAbility | link;
        case 20:
            return kEeeAbilities;
        case 22:
            return 0; // the simulated link never fails to wake
        }
        break;
    case kMmdAutoNegotiation:
        switch (reg) {
        case 0:
            return m_registers[0] & kControlAutoNegotiation;
        case 1:
            return kMmdNegotiationAbility | (m_negotiated ? kMmdNegotiated : 0) | link;
        case 60:
            return m_eeeAdvertise;
        case 61:
            return kEeeAbilities; // the partner offers what we can do
        }
        break;
    }
    return 0;
}

void CPhy::MmdWrite(int device, uint16_t reg, uint16_t value)
{
    if (device == kMmdPma && reg == 0)
        m_pmaControl = (value & kMmdControlReset) ? kPmaControlDefault : value;
    else if (device == kMmdPcs && reg == 0)
        m_pcsControl = (value & kMmdControlReset) ? 0 : value;
    else if (device == kMmdAutoNegotiation && reg == 0)
        // The same negotiation as clause 22's control: enable (bit 12) and restart (bit 9).
        WriteControl(static_cast<uint16_t>((m_registers[0] & ~kControlAutoNegotiation) |
                                           (value & (kControlAutoNegotiation | kControlRestart))));
    else if (device == kMmdAutoNegotiation && reg == 60)
        m_eeeAdvertise = value & kEeeAbilities; // the bits of modes we can do; others read 0
}

} // namespace sim
