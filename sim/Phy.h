#pragma once

#include <array>
#include <cstdint>

namespace sim {

// The speed and duplex a PHY's link runs at, once negotiated or forced; 0 Mb/s while there is
// no mode both ends share.
struct CLinkMode {
    int mbps = 0;
    bool fullDuplex = false;
    bool operator==(const CLinkMode&) const = default;
};

// The mode two ends settle on: the first of 1000BASE-T full, 1000BASE-T half, 100BASE-TX full,
// 100BASE-T4, 100BASE-TX half, 10BASE-T full, 10BASE-T half that both advertise. advertise and
// partner are the base pages (register 4 and 5 layout); gigabitAdvertise is register 9's
// layout, gigabitPartner register 10's.
CLinkMode ResolveLinkMode(uint16_t advertise, uint16_t partner, uint16_t gigabitAdvertise,
                          uint16_t gigabitPartner);

// A gigabit PHY on the MDIO bus: the clause 22 registers 0 to 31 with a simulated link partner
// at the other end of the cable, and a few MMD registers behind registers 13 and 14.
// Negotiation and link changes happen at once: there is no time in the model.
class CPhy {
public:
    // Control (register 0).
    static constexpr uint16_t kControlReset = 0x8000;
    static constexpr uint16_t kControlSpeed100 = 0x2000;
    static constexpr uint16_t kControlAutoNegotiation = 0x1000;
    static constexpr uint16_t kControlPowerDown = 0x0800;
    static constexpr uint16_t kControlRestart = 0x0200;
    static constexpr uint16_t kControlFullDuplex = 0x0100;
    static constexpr uint16_t kControlSpeed1000 = 0x0040;
    static constexpr uint16_t kDefaultControl = 0x1140; // auto-negotiation, full duplex, 1000 Mb/s
    // Status (register 1): what the PHY can do, then what it reports of the link.
    static constexpr uint16_t kStatusAbilities = 0x7949; // 100/10 full and half, extended status
    static constexpr uint16_t kStatusNegotiated = 0x0020;
    static constexpr uint16_t kStatusLink = 0x0004;
    static constexpr uint16_t kStatus = 0x796D; // link up, auto-negotiation complete
    static constexpr uint16_t kId1 = 0x0D4A;
    static constexpr uint16_t kId2 = 0x5C21;
    static constexpr uint16_t kAdvertise = 0x01E1;
    static constexpr uint16_t kPartner = 0x45E1;
    static constexpr uint16_t kExpansion = 0x000F;
    static constexpr uint16_t kGigabitAdvertise = 0x0300; // 1000BASE-T full and half
    static constexpr uint16_t kGigabitPartner = 0x0C00;   // the partner's 1000BASE-T full and half
    static constexpr uint16_t kGigabitReceiversOk = 0x3000;
    static constexpr uint16_t kExtendedStatus = 0x3000; // 1000BASE-T full and half
    // Register 17, our own: the mode the link runs at.
    static constexpr int kModeRegister = 17;
    static constexpr uint16_t kModeSpeedShift = 14; // 0: 10 Mb/s, 1: 100 Mb/s, 2: 1000 Mb/s
    static constexpr uint16_t kModeFullDuplex = 0x2000;
    static constexpr uint16_t kModeResolved = 0x0800;
    static constexpr uint16_t kModeLink = 0x0400;
    // MMD devices behind registers 13 and 14.
    static constexpr int kMmdPma = 1;
    static constexpr int kMmdPcs = 3;
    static constexpr int kMmdAutoNegotiation = 7;
    static constexpr uint16_t kEeeAbilities = 0x0006; // EEE for 100BASE-TX and 1000BASE-T

    CPhy();
    // Not const: reading the status register clears a latched link drop, and reading the MMD
    // data register may step its address.
    uint16_t Read(int reg);
    void Write(int reg, uint16_t value);

    // The MMD registers themselves, as registers 13 and 14 reach them. Unknown ones read 0.
    uint16_t MmdRead(int device, uint16_t reg) const;
    void MmdWrite(int device, uint16_t reg, uint16_t value);

    // The simulated partner's base page and 1000BASE-T abilities (register 5's and 10's
    // layout), taken at the next negotiation.
    void SetPartner(uint16_t base, uint16_t gigabit);
    CLinkMode Mode() const { return m_mode; }
    bool LinkUp() const;

private:
    void Reset();
    void WriteControl(uint16_t value);
    // The link goes down and comes back in the new mode; the latched status bit keeps the drop.
    void Settle();

    std::array<uint16_t, 32> m_registers{};
    uint16_t m_partner = kPartner;
    uint16_t m_gigabitPartner = kGigabitPartner;
    CLinkMode m_mode;
    bool m_negotiated = false;
    bool m_linkLatch = true;
    std::array<uint16_t, 32> m_mmdAddress{};
    uint16_t m_pmaControl = 0;
    uint16_t m_pcsControl = 0;
    uint16_t m_eeeAdvertise = 0;
};

} // namespace sim
