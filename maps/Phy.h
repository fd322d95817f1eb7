#pragma once

// What the standard PHY registers (IEEE 802.3 clause 22) say about the link, in one line.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace maps {

// The registers mdio show reads, in order: 9 and 10 only where the status register's extended
// status bit and register 15 say the PHY has 1000BASE-T.
std::vector<uint32_t> PhyRegistersToRead(const std::map<uint32_t, uint32_t>& readSoFar);

// "link up, 100BASE-TX full duplex, auto-negotiation complete", from registers 0, 1, 4, 5, 9 and
// 10 (those absent count as zero). Auto-negotiated: the best mode both ends have, in the
// priority order of Annex 28B; otherwise the speed and duplex the control register forces.
std::string PhySummary(const std::map<uint32_t, uint32_t>& registers);

} // namespace maps
