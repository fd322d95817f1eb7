#pragma once

// The register maps of a run, for the commands that read registers by name (reg, mdio show).

#include <memory>
#include <string>

#include "cli/Context.h"

namespace cli {

using MapsHandle = std::unique_ptr<merako_maps, decltype(&merako_maps_free)>;

// The maps of --map (top-level, repeatable), then MERAKO_MAPS and the installed ones. A map that
// cannot be loaded is a UsageError with its "FILE:LINE: reason".
MapsHandle LoadRunMaps(CLI::App& app);

// A register as merako_reg_read_json gives it, as lines for people: its value, then each field.
std::string RegisterText(const Json& reg);

} // namespace cli
