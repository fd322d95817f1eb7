// Reading a map file: every key checked against the format, every fault named with the file and
// the line yaml-cpp marks, so that a typo in a map is found at load rather than as a wrong
// decode on the bench.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <yaml-cpp/yaml.h>

#include "maps/Map.h"

namespace maps {

namespace {

// Turns one map text into devices by walking the YAML tree downwards: Parse loads it and calls
// ParseDevice for each entry, which calls ParseRegister, which calls ParseField. Each level gets
// the parent filled so far, because the parent's kind, address width or size sets the limits of
// the child; a parent's limits must therefore be read before its list of children. The first fault
// throws CMapError, so a caller gets the complete list or nothing. The object holds just the name
// for the messages.
class CParser {
public:
    explicit CParser(std::string name) : m_name(std::move(name)) {}

    // Throws and does not return, which lets callers use a node right after its check and lets
    // Flag end without a return.
    [[noreturn]] void Fail(const YAML::Node& node, const std::string& reason) const
    {
        const int line = node.IsDefined() && node.Mark().line >= 0 ? node.Mark().line + 1 : 1;
        throw CMapError{m_name + ":" + std::to_string(line) + ": " + reason};
    }

    // Called before the keys of a node are looked up. An optional key is later just tested for
    // presence, so without this check a misspelt "acess" would leave the default in place without
    // a word.
    void Keys(const YAML::Node& node, std::string_view what,
              std::initializer_list<std::string_view> known) const
    {
        if (!node.IsMap())
            Fail(node, std::string(what) + " is not a mapping of keys");
        for (const auto& entry : node) {
            const std::string key = entry.first.Scalar();
            if (std::find(known.begin(), known.end(), key) == known.end())
                Fail(entry.first, "unknown key '" + key + "' in " + std::string(what));
        }
    }

    // A key written with nothing after it is a null node, not a scalar, and fails here. Only
    // leaving the key out altogether keeps the default.
    std::string Text(const YAML::Node& node, std::string_view key) const
    {
        if (!node.IsScalar())
            Fail(node, std::string(key) + " is not a text");
        return node.Scalar();
    }

    std::string Name(const YAML::Node& parent, std::string_view what) const
    {
        const YAML::Node node = parent["name"];
        if (!node)
            Fail(parent, std::string(what) + " without a name");
        const std::string name = Text(node, "name");
        // The cast matters: isalnum is undefined for a negative char, which a UTF-8 byte can be.
        // Leaving out '@' keeps a device name distinct from the label DeviceLabel builds with a
        // PHY address.
        const bool good = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        });
        if (!good)
            Fail(node,
                 std::string(what) + " name '" + name + "' is not letters, digits, '_' and '-'");
        return name;
    }

    // Reads the scalar's own characters instead of yaml-cpp's conversion, so that just decimal, 0x
    // and 0b forms count: "0x1F" is 31, "0b101" is 5, and "010" is ten, not octal. The result is
    // at most 0xFFFFFFFF, which makes the callers' casts to uint32_t lossless.
    uint64_t Number(const YAML::Node& node, std::string_view key) const
    {
        if (!node.IsScalar())
            Fail(node, std::string(key) + " is not a number");
        std::string_view text = node.Scalar();
        int base = 10;
        // from_chars takes no prefix, so it is cut off here. A bare "0x" is too short for this
        // branch; it is read as decimal, stops at the 'x' and is refused below.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
            base = 2;
            text.remove_prefix(2);
        }
        uint64_t value = 0;
        const auto [end, error] =
            std::from_chars(text.data(), text.data() + text.size(), value, base);
        // The end test refuses trailing characters, as in "12k". A sign fails too, since
        // from_chars reads no minus into an unsigned type, and a number past 64 bits comes back as
        // an error rather than wrapped.
        if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFFu)
            Fail(node, std::string(key) + " '" + node.Scalar() + "' is not a number of 32 bits");
        return value;
    }

    bool Flag(const YAML::Node& node, std::string_view key) const
    {
        const std::string text = Text(node, key);
        if (text == "true")
            return true;
        if (text == "false")
            return false;
        Fail(node, std::string(key) + " '" + text + "' is neither true nor false");
    }

    // Needs reg.size to be final, since the bit range is checked against it. Overlaps and repeated
    // names are left to ParseRegister, which sees the other fields.
    Field ParseField(const YAML::Node& node, const Register& reg) const
    {
        Keys(node, "a field", {"name", "bits", "description", "values"});
        Field field;
        field.name = Name(node, "a field");
        const YAML::Node bits = node["bits"];
        if (!bits)
            Fail(node, "field " + field.name + " without bits");
        const std::string text = Text(bits, "bits");
        const std::size_t colon = text.find(':');
        // Takes plain decimal only and must use up the whole part. So "7:" fails on its empty
        // second half, and "7:4:2" fails because the second half, "4:2", stops at the colon.
        auto bit = [&](std::string_view part) {
            unsigned value = 0;
            const auto [end, error] =
                std::from_chars(part.data(), part.data() + part.size(), value);
            if (error != std::errc() || end != part.data() + part.size() || part.empty())
                Fail(bits, "bits '" + text + "' of field " + field.name +
                               " are not HIGH:LOW or one bit number");
            return value;
        };
        // "7:4" gives high 7 and low 4, so a width of 4, a Most() of 15 and a Mask() of 0xF0. A
        // lone "3" is a field one bit wide.
        if (colon == std::string::npos) {
            field.high = field.low = bit(text);
        } else {
            field.high = bit(std::string_view(text).substr(0, colon));
            field.low = bit(std::string_view(text).substr(colon + 1));
            if (field.high < field.low)
                Fail(bits, "bits '" + text + "' of field " + field.name + " run from low to high");
        }
        // With low not above high, testing high bounds both: a register of 2 bytes takes bits up
        // to 15. This also keeps the shift in Mask() below 32, where it is defined.
        if (field.high >= 8 * reg.size)
            Fail(bits, "bits '" + text + "' of field " + field.name + " are beyond the " +
                           std::to_string(8 * reg.size) + " bits of register " + reg.name);
        if (const YAML::Node description = node["description"])
            field.description = Text(description, "description");
        if (const YAML::Node values = node["values"]) {
            if (!values.IsMap())
                Fail(values, "values of field " + field.name + " are not a mapping");
            std::set<std::string> names;
            for (const auto& entry : values) {
                const uint64_t value = Number(entry.first, "a value");
                // A field of 2 bits has a Most() of 3, so a value of 4 is refused: it could not
                // occur in a decoded register.
                if (value > field.Most())
                    Fail(entry.first, "value " + entry.first.Scalar() + " is beyond the " +
                                          std::to_string(field.Width()) + " bits of field " +
                                          field.name);
                const std::string name = Text(entry.second, "a value's name");
                // insert reports whether the name was new, so within a field one name stands for
                // one value.
                if (!names.insert(name).second)
                    Fail(entry.second, "value name '" + name + "' twice in field " + field.name);
                field.values[static_cast<uint32_t>(value)] = name;
            }
        }
        return field;
    }

    // The steps depend on each other: mmd decides the address limit, and size decides the limits
    // of reset and fields. The device must already have its kind and registerSize.
    Register ParseRegister(const YAML::Node& node, const Device& device) const
    {
        Keys(node, "a register",
             {"name", "address", "mmd", "size", "order", "access", "read-changes", "reset",
              "description", "fields"});
        Register reg;
        reg.name = Name(node, "a register");
        if (const YAML::Node mmd = node["mmd"]) {
            if (device.kind != Kind::Mdio)
                Fail(mmd, "register " + reg.name + " has an mmd, but only an MDIO device has MMDs");
            const uint64_t number = Number(mmd, "mmd");
            // MMD 0 is reserved in clause 45; 1 to 31 is what register 13's device field holds.
            if (number < 1 || number > 31)
                Fail(mmd, "register " + reg.name + " mmd " + mmd.Scalar() +
                              " is not an MMD device, 1 to 31");
            reg.mmd = static_cast<int>(number);
        }
        const YAML::Node address = node["address"];
        if (!address)
            Fail(node, "register " + reg.name + " without an address");
        const uint64_t number = Number(address, "address");
        std::string limit;
        // The limit has three cases: an MMD register has 16 address bits, a clause 22 register 5
        // bits, and an I2C register as many bytes as the device sends, so a registerSize of 2
        // allows up to 0xFFFF.
        uint64_t most = 0;
        if (reg.mmd >= 0) {
            most = 0xFFFF;
            limit = "0xFFFF, the last MMD register";
        } else if (device.kind == Kind::Mdio) {
            most = 31;
            limit = "31, the last MDIO register";
        } else {
            most =
                device.registerSize >= 4 ? 0xFFFFFFFFull : (1ull << (8 * device.registerSize)) - 1;
            limit = "the " + std::to_string(device.registerSize) + "-byte register address";
        }
        if (number > most)
            Fail(address,
                 "register " + reg.name + " address " + address.Scalar() + " is beyond " + limit);
        reg.address = static_cast<uint32_t>(number);
        // The default width follows the kind: MDIO registers are 16 bits wide. A map may still
        // state a size for one, but just 2.
        reg.size = device.kind == Kind::Mdio ? 2 : 1;
        if (const YAML::Node size = node["size"]) {
            const uint64_t bytes = Number(size, "size");
            if (bytes < 1 || bytes > 4)
                Fail(size,
                     "register " + reg.name + " size " + size.Scalar() + " is not 1 to 4 bytes");
            if (device.kind == Kind::Mdio && bytes != 2)
                Fail(size, "register " + reg.name + " of an MDIO device is 2 bytes");
            reg.size = static_cast<unsigned>(bytes);
        }
        if (const YAML::Node order = node["order"]) {
            const std::string text = Text(order, "order");
            if (text != "big" && text != "little")
                Fail(order, "order '" + text + "' is neither big nor little");
            reg.littleEndian = text == "little";
        }
        // "rw" is accepted without an assignment because ReadWrite is the default of Register.
        if (const YAML::Node access = node["access"]) {
            const std::string text = Text(access, "access");
            if (text == "ro")
                reg.access = Access::ReadOnly;
            else if (text == "wo")
                reg.access = Access::WriteOnly;
            else if (text != "rw")
                Fail(access, "access '" + text + "' is not ro, rw or wo");
        }
        if (const YAML::Node changes = node["read-changes"])
            reg.readChanges = Flag(changes, "read-changes");
        if (const YAML::Node reset = node["reset"]) {
            const uint64_t value = Number(reset, "reset");
            // A size of 1 gives a Most() of 0xFF, so a reset of 0x100 fails.
            if (value > reg.Most())
                Fail(reset, "reset " + reset.Scalar() + " is beyond register " + reg.name);
            reg.reset = static_cast<uint32_t>(value);
        }
        if (const YAML::Node description = node["description"])
            reg.description = Text(description, "description");
        if (const YAML::Node fields = node["fields"]) {
            if (!fields.IsSequence())
                Fail(fields, "fields of register " + reg.name + " are not a list");
            // One bit for each register bit already claimed by a field. Registers are at most 4
            // bytes, so 32 bits are enough.
            uint32_t taken = 0;
            for (const YAML::Node& entry : fields) {
                Field field = ParseField(entry, reg);
                if (reg.FindField(field.name))
                    Fail(entry, "field " + field.name + " twice in register " + reg.name);
                // For example 7:4 (0xF0) and 4:0 (0x1F) share 0x10, bit 4, and are refused. Bits
                // that no field claims are allowed.
                if (taken & field.Mask())
                    Fail(entry["bits"],
                         "field " + field.name + " overlaps another field of register " + reg.name);
                taken |= field.Mask();
                reg.fields.push_back(std::move(field));
            }
            // The map may list fields in any order; Register promises the most significant first.
            // As fields do not overlap, no two have the same high bit and the order is
            // unambiguous.
            std::sort(reg.fields.begin(), reg.fields.end(),
                      [](const Field& a, const Field& b) { return a.high > b.high; });
        }
        return reg;
    }

    Device ParseDevice(const YAML::Node& node) const
    {
        Keys(node, "a device",
             {"name", "kind", "bus", "address", "register-size", "description", "registers"});
        Device device;
        device.name = Name(node, "a device");
        device.file = m_name;
        // Settled first, because it decides which of the keys below are required or forbidden and
        // how ParseRegister checks addresses. Without the key the device is I2C.
        if (const YAML::Node kind = node["kind"]) {
            const std::string text = Text(kind, "kind");
            if (text == "mdio")
                device.kind = Kind::Mdio;
            else if (text != "i2c")
                Fail(kind, "kind '" + text + "' is neither i2c nor mdio");
        }
        if (device.kind == Kind::Mdio) {
            for (const char* key : {"bus", "address", "register-size"}) {
                if (node[key])
                    Fail(node[key], std::string("an MDIO device has no ") + key +
                                        ": its PHY address is given when it is used");
            }
        } else {
            const YAML::Node bus = node["bus"];
            if (!bus)
                Fail(node, "device " + device.name + " without a bus");
            const uint64_t number = Number(bus, "bus");
            if (number != 1 && number != 2)
                Fail(bus, "bus " + bus.Scalar() + " is neither 1 nor 2");
            device.bus = static_cast<int>(number);
            const YAML::Node address = node["address"];
            if (!address)
                Fail(node, "device " + device.name + " without an address");
            const uint64_t slave = Number(address, "address");
            // The address is the 7-bit one, without the read/write bit: 0x50 passes, its shifted
            // form 0xA0 does not.
            if (slave > 0x7F)
                Fail(address, "address " + address.Scalar() + " is beyond 7 bits");
            device.address = static_cast<uint32_t>(slave);
            if (const YAML::Node size = node["register-size"]) {
                const uint64_t bytes = Number(size, "register-size");
                if (bytes > 4)
                    Fail(size, "register-size " + size.Scalar() + " is beyond 4 bytes");
                device.registerSize = static_cast<unsigned>(bytes);
            }
        }
        if (const YAML::Node description = node["description"])
            device.description = Text(description, "description");
        const YAML::Node registers = node["registers"];
        // An absent key has no position, so the device's line is named instead. An empty list
        // passes and gives a device without registers.
        if (!registers || !registers.IsSequence())
            Fail(registers ? registers : node,
                 "device " + device.name + " without a list of registers");
        for (const YAML::Node& entry : registers) {
            Register reg = ParseRegister(entry, device);
            // Device holds the registers parsed so far, so this compares with the earlier ones.
            // Names are compared, not addresses.
            if (device.FindRegister(reg.name))
                Fail(entry, "register " + reg.name + " twice in device " + device.name);
            device.registers.push_back(std::move(reg));
        }
        return device;
    }

    std::vector<Device> Parse(std::string_view text) const
    {
        YAML::Node root;
        try {
            // Syntax faults come from yaml-cpp as its own exceptions; they are turned into
            // CMapError here so that callers have one type to catch.
            root = YAML::Load(std::string(text));
        } catch (const YAML::Exception& e) {
            throw CMapError{m_name + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg};
        }
        Keys(root, "the file", {"devices"});
        const YAML::Node devices = root["devices"];
        if (!devices || !devices.IsSequence())
            Fail(devices ? devices : root, "devices is not a list");
        std::vector<Device> parsed;
        for (const YAML::Node& entry : devices) {
            Device device = ParseDevice(entry);
            // A repeated name is a fault within one text. Across files it is allowed, and
            // CMaps::Add keeps the first.
            for (const Device& other : parsed) {
                if (other.name == device.name)
                    Fail(entry, "device " + device.name + " twice in the file");
            }
            parsed.push_back(std::move(device));
        }
        return parsed;
    }

private:
    std::string m_name;
};

} // namespace

std::vector<Device> ParseMap(std::string_view text, const std::string& name)
{
    return CParser(name).Parse(text);
}

// A folder is read by calling this again for each entry, and the first faulty file ends the whole
// load. Devices of the same name in two files are both returned.
std::vector<Device> LoadPath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path place(path);
    if (fs::is_directory(place, error)) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(place, error)) {
            if (entry.path().extension() == ".yaml")
                files.push_back(entry.path());
        }
        // A folder that cannot be opened gives an iterator already at its end, so without this
        // test it would pass for an empty one.
        if (error)
            throw CMapError{path + ": " + error.message()};
        // Directory order is unspecified. Sorting makes it repeatable which file wins when two
        // define the same device.
        std::sort(files.begin(), files.end());
        std::vector<Device> devices;
        for (const fs::path& file : files) {
            std::vector<Device> more = LoadPath(file.string());
            for (Device& device : more)
                devices.push_back(std::move(device));
        }
        return devices;
    }
    std::ifstream in(place, std::ios::binary);
    // A path that does not exist also gets here, since is_directory is false for it; the message
    // tells the two cases apart.
    if (!in)
        throw CMapError{path + ": " +
                        (fs::exists(place, error) ? "cannot be read" : "no such file")};
    std::ostringstream text;
    text << in.rdbuf();
    return ParseMap(text.str(), path);
}

} // namespace maps
