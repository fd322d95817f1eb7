#pragma once

// A device register map: devices, their registers and the fields of each, as read from YAML
// files (docs/maps.md), and the maps of a run, found in the order that lets the caller's own
// maps hide the installed ones.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace maps {

// A map that breaks the format, a name that is not in the maps, a value beyond its field:
// the message says which and where ("FILE:LINE: reason").
struct CMapError {
    std::string message;
};

enum class Kind { I2c, Mdio };
enum class Access { ReadOnly, ReadWrite, WriteOnly };

struct Field {
    std::string name;
    unsigned low = 0;  // least significant bit
    unsigned high = 0; // most significant bit
    std::string description;
    std::map<uint32_t, std::string> values;

    unsigned Width() const { return high - low + 1; }
    uint32_t Most() const { return Width() >= 32 ? 0xFFFFFFFFu : (1u << Width()) - 1; }
    uint32_t Mask() const { return Most() << low; }
};

struct Register {
    std::string name;
    uint32_t address = 0; // with mmd, the register within that MMD device (0 to 0xFFFF)
    int mmd = -1;         // an MDIO device's clause 45 MMD (1 to 31), or -1: a clause 22 register
    unsigned size = 1;    // bytes
    bool littleEndian = false;
    Access access = Access::ReadWrite;
    bool readChanges = false;
    uint32_t reset = 0;
    std::string description;
    std::vector<Field> fields; // most significant first

    bool Readable() const { return access != Access::WriteOnly; }
    bool Writable() const { return access != Access::ReadOnly; }
    uint32_t Most() const { return size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }
    const Field* FindField(std::string_view field) const;
};

struct Device {
    std::string name;
    Kind kind = Kind::I2c;
    int bus = 0;
    uint32_t address = 0;
    unsigned registerSize = 1;
    std::string description;
    std::vector<Register> registers;
    std::string file; // where it was read

    const Register* FindRegister(std::string_view reg) const;
};

// The devices of a YAML text; name is the file's name for the messages. Throws CMapError.
std::vector<Device> ParseMap(std::string_view text, const std::string& name);
// The devices of a file, or of every *.yaml file in a folder (in name order).
std::vector<Device> LoadPath(const std::string& path);

// The devices of a run; of two with one name, the one added first.
class CMaps {
public:
    void Add(std::vector<Device> devices);
    const Device* Find(std::string_view name) const;
    const std::vector<Device>& Devices() const { return m_devices; }

private:
    std::vector<Device> m_devices;
};

// The maps of a run: the given paths, then MERAKO_MAPS, then the installed maps, then the
// standard PHY registers built in. Throws CMapError.
CMaps LoadMaps(const std::vector<std::string>& given);

// The standard PHY registers (maps/devices/phy.yaml), built into the library.
std::string_view BuiltInPhyMap();

} // namespace maps
