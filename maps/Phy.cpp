/*
 * Chooses which PHY registers to read and turns their values into one line about the link. Nothing
 * here reads a device or keeps state: the caller does the reads and passes the values in maps. For
 * the clause 22 registers it calls PhyRegistersToRead again after each batch, with the results
 * added, until the list is empty, and then PhySummary. The MMD registers are one fixed list, read
 * once for PhyMmdSummary.
 */
#include "maps/Phy.h"

namespace maps {

namespace {

bool Bit(const std::map<uint32_t, uint32_t>& registers, uint32_t reg, unsigned bit)
{
    const auto found = registers.find(reg);
    return found != registers.end() && (found->second >> bit & 1) != 0;
}

} // namespace

std::vector<uint32_t> PhyRegistersToRead(const std::map<uint32_t, uint32_t>& readSoFar)
{
    // Registers 1, 15 and 9 mark the finished stages, so the values read must be added to the map
    // or the same list comes back.
    if (!readSoFar.contains(1))
        return {0, 1, 2, 3, 4, 5, 6};
    if (!readSoFar.contains(15))
        return Bit(readSoFar, 1, 8) ? std::vector<uint32_t>{15} : std::vector<uint32_t>{};
    if (Bit(readSoFar, 15, 13) || Bit(readSoFar, 15, 12))
        return readSoFar.contains(9) ? std::vector<uint32_t>{} : std::vector<uint32_t>{9, 10};
    return {};
}

std::string PhySummary(const std::map<uint32_t, uint32_t>& r)
{
    std::string summary = Bit(r, 1, 2) ? "link up" : "link down";
    // A register 0 of 0x2100 has bits 13 and 8 set and 12 clear: speed index 1, "100 Mb/s full
    // duplex".
    if (!Bit(r, 0, 12)) {
        // Forced: speed selection bits 0.6 (MSB) and 0.13 (LSB).
        const unsigned speed = (Bit(r, 0, 6) ? 2u : 0u) | (Bit(r, 0, 13) ? 1u : 0u);
        static const char* const kSpeeds[] = {"10 Mb/s", "100 Mb/s", "1000 Mb/s",
                                              "a reserved speed selection"};
        return summary + ", " + kSpeeds[speed] + (Bit(r, 0, 8) ? " full" : " half") +
               " duplex, auto-negotiation off";
    }
    if (!Bit(r, 1, 5))
        return summary + ", auto-negotiation not complete";
    // Annex 28B.3, as far as registers 4, 5, 9 and 10 tell: 1000BASE-T full and half duplex,
    // 100BASE-TX full duplex, 100BASE-T4, 100BASE-TX, 10BASE-T full duplex, 10BASE-T. The
    // 100BASE-T2 modes are only in next pages, which mdio show does not follow.
    struct Mode {
        const char* name;
        uint32_t ours, ourBit, theirs, theirBit;
    };
    // The order is the priority, as the first match is returned. With 0x01E1 in both 4 and 5, bits
    // 8 to 5 all match and 100BASE-TX full duplex wins.
    static const Mode kModes[] = {
        {"1000BASE-T full duplex", 9, 9, 10, 11}, {"1000BASE-T half duplex", 9, 8, 10, 10},
        {"100BASE-TX full duplex", 4, 8, 5, 8},   {"100BASE-T4", 4, 9, 5, 9},
        {"100BASE-TX half duplex", 4, 7, 5, 7},   {"10BASE-T full duplex", 4, 6, 5, 6},
        {"10BASE-T half duplex", 4, 5, 5, 5},
    };
    for (const Mode& mode : kModes) {
        if (Bit(r, mode.ours, mode.ourBit) && Bit(r, mode.theirs, mode.theirBit))
            return summary + ", " + mode.name + ", auto-negotiation complete";
    }
    return summary + ", no mode in common, auto-negotiation complete";
}

std::vector<MmdAddress> PhyMmdRegistersToRead()
{
    return {{1, 0},  {1, 1},  {1, 2}, {1, 3}, {3, 0},  {3, 1},
            {3, 20}, {3, 22}, {7, 0}, {7, 1}, {7, 60}, {7, 61}};
}

std::string PhyMmdSummary(const std::map<MmdAddress, uint32_t>& registers)
{
    // 7.60 and 7.61 share one layout (45.2.7.13, 45.2.7.14).
    static const std::pair<unsigned, const char*> kModes[] = {
        {1, "100BASE-TX"},  {2, "1000BASE-T"},  {3, "10GBASE-T"},
        {4, "1000BASE-KX"}, {5, "10GBASE-KX4"}, {6, "10GBASE-KR"},
    };
    // A value of 0x0006 has bits 1 and 2 set and gives "100BASE-TX 1000BASE-T". Bits outside the
    // table are ignored.
    auto modes = [&](uint32_t address) {
        const auto found = registers.find({7, address});
        const uint32_t value = found == registers.end() ? 0 : found->second;
        std::string text;
        for (const auto& [bit, name] : kModes) {
            if (value >> bit & 1)
                text += (text.empty() ? "" : " ") + std::string(name);
        }
        return text.empty() ? std::string("none") : text;
    };
    return "EEE: advertised " + modes(60) + ", link partner " + modes(61);
}

} // namespace maps
