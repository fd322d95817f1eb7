// libmerako's register maps: the maps of maps/ over the handle's own I2C and MDIO calls, so a
// register read by name sends exactly what merako_i2c_read or merako_mdio_read would.
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "api/HandleError.h"
#include "api/LastError.h"
#include "maps/Decode.h"
#include "maps/Json.h"
#include "maps/Map.h"
#include "maps/Phy.h"
#include "merako.h"

// Turns device and register names from the maps into I2C or MDIO transfers on a handle, and gives
// the decoded values back as JSON text. The handle calls run inside OnHandle: names are resolved
// to a Target and a maps::Register, ReadRaw or WriteRaw moves the value, and GiveJson hands out
// the text. Faults travel as exceptions, CMapError for names and arguments and CCallFailed for
// transfers, which OnHandle turns into a status with its cause in the handle. Loading and listing
// have no handle and leave their cause in t_lastError.
struct merako_maps {
    maps::CMaps maps;
};

namespace {

using api::FailHandle;

// A device of the maps as a command names it: "NAME", or "NAME@PHY" for an MDIO device.
struct Target {
    // Borrowed from the merako_maps it was found in, which must outlive the Target.
    const maps::Device* device = nullptr;
    // Stays 0 for an I2C device, whose bus and address come from the map.
    int phy = 0;
};

// Splits the name at its first '@' and looks up the part before it. "phy@3" finds device "phy"
// and, if that is an MDIO device, sets phy to 3. Without an '@' the whole name is looked up.
// Whether the suffix is required or forbidden depends on the kind of the device found, so the
// lookup comes first.
Target FindTarget(const merako_maps* maps, const char* name)
{
    if (!maps)
        throw maps::CMapError{"the maps are a null pointer"};
    if (!name)
        throw maps::CMapError{"the device is a null pointer"};
    const std::string text = name;
    const std::size_t at = text.find('@');
    Target target;
    target.device = maps->maps.Find(text.substr(0, at));
    if (!target.device)
        throw maps::CMapError{"no map describes a device '" + text.substr(0, at) + "'"};
    if (target.device->kind == maps::Kind::Mdio) {
        const std::string phy = at == std::string::npos ? std::string() : text.substr(at + 1);
        char* end = nullptr;
        const long number = phy.empty() ? -1 : std::strtol(phy.c_str(), &end, 10);
        // The empty case must be tested first: strtol has not run then and end is still null. The
        // test of *end refuses trailing text, so "phy@1x" fails although strtol reads a 1 from it,
        // and "phy@32" fails on the range.
        if (phy.empty() || *end != '\0' || number < 0 || number > 31)
            throw maps::CMapError{
                "the MDIO device " + target.device->name +
                " is named with its PHY address, 0 to 31: " + target.device->name + "@1"};
        target.phy = static_cast<int>(number);
    } else if (at != std::string::npos) {
        throw maps::CMapError{"the I2C device " + target.device->name +
                              " has its address in its map: name it without '@'"};
    }
    return target;
}

// Returns a reference into the maps rather than a copy, so it is valid only as long as they are.
const maps::Register& FindRegister(const Target& target, const char* name)
{
    if (!name)
        throw maps::CMapError{"the register is a null pointer"};
    const maps::Register* reg = target.device->FindRegister(name);
    if (!reg)
        throw maps::CMapError{"device " + target.device->name + " has no register '" +
                              std::string(name) + "'"};
    return *reg;
}

// Names the register in causes, with the PHY address passed along for the label.
std::string What(const Target& target, const maps::Register& reg)
{
    return maps::DeviceLabel(*target.device, target.phy) + "." + reg.name;
}

// The failure of a call under way, its cause said with the register it was for.
struct CCallFailed {
    // Only the status travels: FailHandle has already stored the cause in the handle by the time
    // this is thrown.
    merako_status status;
};

// Reads one register as a plain number, by the bus its device is on, and throws CCallFailed if the
// transfer fails, so callers never see a value from a failed read.
uint32_t ReadRaw(merako_t* h, const Target& target, const maps::Register& reg)
{
    const maps::Device& device = *target.device;
    merako_status status = MERAKO_OK;
    uint32_t value = 0;
    if (device.kind == maps::Kind::Mdio) {
        uint16_t word = 0;
        // An mmd of 0 or more goes through the MMD access registers, which takes three writes
        // before the read; a clause 22 register has mmd -1 and is read directly.
        status = reg.mmd >= 0
                     ? merako_mdio_mmd_read(h, target.phy, reg.mmd, reg.address, &word)
                     : merako_mdio_read(h, target.phy, static_cast<int>(reg.address), &word);
        value = word;
    } else {
        uint8_t bytes[4] = {};
        // The buffer holds four bytes, so reg.size may not exceed 4. The count actually read is
        // not asked for, because merako_i2c_read already fails unless exactly reg.size values
        // arrive.
        status = merako_i2c_read(h, device.bus, device.address, reg.address,
                                 static_cast<int>(device.registerSize), bytes, reg.size, nullptr);
        value = maps::FromBytes(reg, std::span<const uint8_t>(bytes, reg.size));
    }
    if (status != MERAKO_OK)
        throw CCallFailed{
            // The failed call left its own cause in the handle. The longer text is built from it
            // before FailHandle replaces it, so the result names the register and still ends with
            // the original reason.
            FailHandle(h, status, "reg read " + What(target, reg) + ": " + merako_error(h))};
    return value;
}

// The counterpart of ReadRaw: sends the whole register value and throws CCallFailed on failure. It
// does no merging, so a caller changing one field must pass the complete new value.
void WriteRaw(merako_t* h, const Target& target, const maps::Register& reg, uint32_t value)
{
    const maps::Device& device = *target.device;
    merako_status status = MERAKO_OK;
    if (device.kind == maps::Kind::Mdio) {
        // Both MDIO calls take the value as 32 bits and refuse one beyond 16 bits before sending
        // anything, so it is not narrowed here.
        status = reg.mmd >= 0
                     ? merako_mdio_mmd_write(h, target.phy, reg.mmd, reg.address, value)
                     : merako_mdio_write(h, target.phy, static_cast<int>(reg.address), value);
    } else {
        const std::vector<uint8_t> bytes = maps::ToBytes(reg, value);
        status = merako_i2c_write(h, device.bus, device.address, reg.address,
                                  static_cast<int>(device.registerSize), bytes.data(),
                                  static_cast<uint32_t>(bytes.size()));
    }
    if (status != MERAKO_OK)
        throw CCallFailed{
            FailHandle(h, status, "reg write " + What(target, reg) + ": " + merako_error(h))};
}

// MDIO's data line floats high where no PHY drives it: an address whose registers all read
// 0xFFFF holds no PHY, and a decoded "link up" for it would be a report of nothing.
template <class Values> void CheckPhyAnswers(merako_t* h, int phy, const Values& values)
{
    // One value other than 0xFFFF is enough to accept the PHY, since a single register may really
    // read as all ones. It is a template because the two status calls key their values
    // differently, by register number and by MMD address.
    for (const auto& [at, value] : values) {
        if (value != 0xFFFF)
            return;
    }
    throw CCallFailed{
        FailHandle(h, MERAKO_REFUSED,
                   "mdio show phy " + std::to_string(phy) +
                       ": no PHY answers at that address (its registers read 0xFFFF)")};
}

// Hands the text to a C caller, who owns it and releases it with merako_free. It comes from malloc
// because merako_free calls free, and the extra byte carries the closing zero. *json is set only
// once the copy is complete.
merako_status GiveJson(const nlohmann::json& object, char** json)
{
    const std::string text = object.dump();
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    *json = copy;
    return MERAKO_OK;
}

// Runs a map call on h: a fault of the maps or the arguments is a bad argument with nothing
// sent, a failed call keeps the cause it was given.
template <class Call> merako_status OnHandle(merako_t* h, char** json, Call&& call)
{
    // Without a handle there is nowhere to keep a cause, so the status alone is returned.
    if (!h)
        return MERAKO_BAD_ARGUMENT;
    // Cleared before the call so that a failure leaves the caller a null pointer, not an old one.
    // A null json is passed over here because merako_reg_write has none; the calls that need it
    // refuse it through NotNullJson.
    if (json)
        *json = nullptr;
    try {
        return call();
    } catch (const maps::CMapError& e) {
        return FailHandle(h, MERAKO_BAD_ARGUMENT, e.message);
    } catch (const CCallFailed& failed) {
        // Must not call FailHandle again: that would overwrite the cause that names the register.
        return failed.status;
    } catch (const std::bad_alloc&) {
        return FailHandle(h, MERAKO_BAD_ARGUMENT, "not enough memory");
    }
}

// Throws, so in the handle calls it has to run inside the callable given to OnHandle, where the
// exception is caught.
void NotNullJson(char** json)
{
    if (!json)
        throw maps::CMapError{"json is a null pointer"};
}

} // namespace

merako_status merako_maps_load(const char* const* paths, size_t count, merako_maps** out)
{
    // Cleared first, so that after a successful load merako_last_error() is empty.
    api::t_lastError.clear();
    // A null paths is accepted when count is 0.
    if (!out || (count > 0 && !paths)) {
        api::t_lastError = "merako_maps_load: a null pointer";
        return MERAKO_BAD_ARGUMENT;
    }
    *out = nullptr;
    try {
        std::vector<std::string> given;
        for (size_t i = 0; i < count; ++i) {
            // Checked before the string is built, as a std::string cannot be made from a null
            // pointer. The index in the cause counts from 0.
            if (!paths[i]) {
                api::t_lastError =
                    "merako_maps_load: path " + std::to_string(i) + " is a null pointer";
                return MERAKO_BAD_ARGUMENT;
            }
            given.emplace_back(paths[i]);
        }
        *out = new merako_maps{maps::LoadMaps(given)};
        return MERAKO_OK;
    } catch (const maps::CMapError& e) {
        api::t_lastError = e.message;
    } catch (const std::bad_alloc&) {
        api::t_lastError = "not enough memory for the maps";
    }
    return MERAKO_BAD_ARGUMENT;
}

// Releases what merako_maps_load allocated; null is allowed, as delete ignores it.
void merako_maps_free(merako_maps* maps)
{
    delete maps;
}

// For the JSON texts made by GiveJson, not for a merako_maps, which was made with new. Null is
// allowed.
void merako_free(void* text)
{
    std::free(text);
}

// Sends nothing and needs no handle. A null device leaves found null, which asks ListJson for no
// particular device; a name that is given must exist in the maps.
merako_status merako_maps_list_json(const merako_maps* maps, const char* device, char** json)
{
    api::t_lastError.clear();
    try {
        NotNullJson(json);
        *json = nullptr;
        if (!maps)
            throw maps::CMapError{"the maps are a null pointer"};
        const maps::Device* found = nullptr;
        if (device) {
            found = maps->maps.Find(device);
            if (!found)
                throw maps::CMapError{"no map describes a device '" + std::string(device) + "'"};
        }
        return GiveJson(maps::ListJson(maps->maps, found), json);
    } catch (const maps::CMapError& e) {
        api::t_lastError = e.message;
    } catch (const std::bad_alloc&) {
        api::t_lastError = "not enough memory";
    }
    return MERAKO_BAD_ARGUMENT;
}

merako_status merako_reg_read_json(merako_t* h, const merako_maps* maps, const char* device,
                                   const char* reg, char** json)
{
    return OnHandle(h, json, [&] {
        NotNullJson(json);
        const Target target = FindTarget(maps, device);
        const maps::Register& r = FindRegister(target, reg);
        // Only a write-only register is refused. One whose read changes the device is read here,
        // since the caller named it, whereas a dump skips it by default.
        if (!r.Readable())
            throw maps::CMapError{What(target, r) + " is write-only"};
        const uint32_t value = ReadRaw(h, target, r);
        return GiveJson(maps::RegisterJson(*target.device, target.phy, r, value), json);
    });
}

merako_status merako_reg_write(merako_t* h, const merako_maps* maps, const char* device,
                               const char* target, const char* value)
{
    return OnHandle(h, nullptr, [&] {
        const Target t = FindTarget(maps, device);
        if (!target || !value)
            throw maps::CMapError{"the register or value is a null pointer"};
        // Parsed before the first transfer, so a target or value that is rejected here leaves the
        // device untouched.
        const maps::Assignment assignment = maps::ParseAssignment(*t.device, target, value);
        const maps::Register& reg = *assignment.reg;
        // Setting one field needs the register's other bits, so a readable register is read first
        // and the write becomes two transfers. A write-only register cannot be read, so its reset
        // value stands in: with a reset of 0x10, Apply gets 0x10 as the old value. An assignment
        // without a field sends no read.
        uint32_t old = reg.reset;
        if (assignment.field && reg.Readable())
            old = ReadRaw(h, t, reg);
        WriteRaw(h, t, reg, maps::Apply(assignment, old));
        // Despite its name, this reports success here: it stores an empty cause and returns
        // MERAKO_OK.
        return FailHandle(h, MERAKO_OK, "");
    });
}

merako_status merako_reg_dump_json(merako_t* h, const merako_maps* maps, const char* device,
                                   int all, char** json)
{
    return OnHandle(h, json, [&] {
        NotNullJson(json);
        const Target target = FindTarget(maps, device);
        nlohmann::json registers = nlohmann::json::array();
        nlohmann::json skipped = nlohmann::json::array();
        // Goes through the registers in the map's order. Each one ends up in registers or, with a
        // reason, in skipped. The first read that fails throws and ends the dump, so the caller
        // gets no partial JSON.
        for (const maps::Register& reg : target.device->registers) {
            if (!reg.Readable()) {
                skipped.push_back({{"register", reg.name}, {"reason", "write-only"}});
            } else if (reg.readChanges && !all) {
                skipped.push_back({{"register", reg.name},
                                   {"reason", "its read changes the device (--all reads it)"}});
            } else {
                registers.push_back(
                    maps::RegisterJson(*target.device, target.phy, reg, ReadRaw(h, target, reg)));
            }
        }
        return GiveJson({{"device", maps::DeviceLabel(*target.device, target.phy)},
                         {"registers", std::move(registers)},
                         {"skipped", std::move(skipped)}},
                        json);
    });
}

namespace {

// The "phy" device of the maps at PHY address phy, for mdio show.
Target PhyTarget(const merako_maps* maps, int phy)
{
    // Checked here so the cause speaks of the number passed in; FindTarget would answer with
    // advice on how to write a device name.
    if (phy < 0 || phy > 31)
        throw maps::CMapError{"PHY address " + std::to_string(phy) + " is beyond 0 to 31"};
    const std::string name = "phy@" + std::to_string(phy);
    return FindTarget(maps, name.c_str());
}

// The register of the phy device at an address: mmd -1 for a clause 22 one.
const maps::Register& PhyRegister(const Target& target, int mmd, uint32_t address)
{
    // Both parts must match, because register 1 of clause 22 (mmd -1) and register 1 of MMD 3 are
    // different registers. In the cause below, the latter reads "3.1" and the former just "1".
    for (const maps::Register& reg : target.device->registers) {
        if (reg.mmd == mmd && reg.address == address)
            return reg;
    }
    throw maps::CMapError{"the map of device phy has no register " +
                          (mmd >= 0 ? std::to_string(mmd) + "." : std::string()) +
                          std::to_string(address)};
}

} // namespace

merako_status merako_phy_status_json(merako_t* h, const merako_maps* maps, int phy, char** json)
{
    return OnHandle(h, json, [&] {
        NotNullJson(json);
        const Target target = PhyTarget(maps, phy);
        std::map<uint32_t, uint32_t> values;
        nlohmann::json registers = nlohmann::json::array();
        // Works in rounds: PhyRegistersToRead sees the values read so far and names what to read
        // next, so a later round can depend on an earlier one. An empty answer ends the loop,
        // which is why each value must be stored in values before the next round is asked for.
        for (std::vector<uint32_t> next = maps::PhyRegistersToRead(values); !next.empty();
             next = maps::PhyRegistersToRead(values)) {
            for (const uint32_t address : next) {
                const maps::Register& reg = PhyRegister(target, -1, address);
                values[address] = ReadRaw(h, target, reg);
                registers.push_back(maps::RegisterJson(*target.device, phy, reg, values[address]));
            }
        }
        // Comes before PhySummary, so that an address without a PHY ends as MERAKO_REFUSED and is
        // never summarised.
        CheckPhyAnswers(h, phy, values);
        return GiveJson({{"phy", phy},
                         {"registers", std::move(registers)},
                         {"summary", maps::PhySummary(values)}},
                        json);
    });
}

merako_status merako_phy_mmd_status_json(merako_t* h, const merako_maps* maps, int phy, char** json)
{
    return OnHandle(h, json, [&] {
        NotNullJson(json);
        const Target target = PhyTarget(maps, phy);
        std::map<maps::MmdAddress, uint32_t> values;
        nlohmann::json registers = nlohmann::json::array();
        // The list is fixed and takes no values, so one pass is enough, unlike the rounds of
        // merako_phy_status_json. Each register read here costs four MDIO transfers, three to
        // select it and one to read it.
        for (const maps::MmdAddress& at : maps::PhyMmdRegistersToRead()) {
            const maps::Register& reg = PhyRegister(target, at.mmd, at.address);
            values[at] = ReadRaw(h, target, reg);
            registers.push_back(maps::RegisterJson(*target.device, phy, reg, values[at]));
        }
        CheckPhyAnswers(h, phy, values);
        return GiveJson({{"phy", phy},
                         {"registers", std::move(registers)},
                         {"summary", maps::PhyMmdSummary(values)}},
                        json);
    });
}
