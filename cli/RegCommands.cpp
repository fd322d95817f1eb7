// Registers by name, from the register maps: reg list, read, write and dump. The maps, the
// decoding and the read-modify-write are libmerako's (merako_reg_*); this file parses the
// arguments and prints.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/Context.h"
#include "cli/Maps.h"

namespace cli {

namespace {

// Lists, reads, writes and dumps registers by name. Each action loads the maps afresh with
// LoadRunMaps and then makes one library call; where that call returns JSON text, TakeJson parses
// and frees it. The parsed value serves both outputs: it is handed to tool.Done as it is, and
// RegisterText or the list code makes the plain text from it. The option name is kept here because
// AddRegCommands registers it and LoadRunMaps looks it up, and the two must agree.
constexpr const char* kMapOption = "--map";

// Writes value in hex with at least the given number of digits, held to 1 to 8. A longer value is
// not cut: Hex(0x14, 4) gives 0x0014 and Hex(0x123, 2) gives 0x123.
std::string Hex(uint64_t value, int digits)
{
    // Room for "0x", the 16 digits of a full 64-bit value and the NUL, which is 19 characters.
    std::string text(20, '\0');
    const int length = std::snprintf(text.data(), text.size(), "0x%0*llX", std::clamp(digits, 1, 8),
                                     static_cast<unsigned long long>(value));
    // Drops the unused NUL characters, which would otherwise stay in the string; a failed snprintf
    // gives an empty text.
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

// A JSON text a merako_* function made, parsed, and ended with merako_free.
Json TakeJson(char* text)
{
    // Ownership is taken before parsing, so the text is freed even when the parse throws. For a
    // null text the deleter is not called and the result is a null JSON value.
    const std::unique_ptr<char, decltype(&merako_free)> owned(text, &merako_free);
    return text ? Json::parse(text) : Json();
}

// Works out the register's width from its highest field bit, rounded up to whole bytes of two
// digits: a top field of 11:8 means 12 bits, so 2 bytes and 4 digits. Without fields the result is
// 0, which Hex raises to 1.
int HexDigitsOf(const Json& reg)
{
    unsigned bits = 0;
    for (const Json& field : reg["fields"]) {
        const std::string range = field["bits"];
        // The high bit stands before the colon. A single bit such as "7" has no colon, so substr
        // takes the whole text.
        bits =
            std::max(bits, static_cast<unsigned>(std::stoul(range.substr(0, range.find(':')))) + 1);
    }
    return static_cast<int>((bits + 7) / 8 * 2);
}

} // namespace

// Reads --map from the parsed app, so it must run after parsing, which is why the actions call it
// and not AddRegCommands. Maps that do not load count as bad input. The returned handle frees the
// maps and must outlive the calls that use them.
MapsHandle LoadRunMaps(CLI::App& app)
{
    std::vector<std::string> files;
    if (const CLI::Option* option = app.get_option_no_throw(kMapOption))
        files = option->results();
    // These pointers borrow from files, which must stay unchanged until merako_maps_load returns.
    std::vector<const char*> paths;
    for (const std::string& file : files)
        paths.push_back(file.c_str());
    merako_maps* maps = nullptr;
    if (merako_maps_load(paths.data(), paths.size(), &maps) != MERAKO_OK)
        throw UsageError{merako_last_error()};
    return MapsHandle(maps, &merako_maps_free);
}

// Gives one line for the register and one for each field, in aligned columns. Apart from "mmd",
// every key used here must be present, because operator[] on a const Json has no defined result
// for a missing key.
std::string RegisterText(const Json& reg)
{
    const int digits = HexDigitsOf(reg);
    // An MMD register is named as clause 45 writes it, device.register: (3.20 = 0x0014).
    const std::string where = reg.contains("mmd")
                                  ? std::to_string(reg["mmd"].get<int>()) + "." +
                                        std::to_string(reg["address"].get<uint32_t>()) + " = " +
                                        Hex(reg["address"].get<uint32_t>(), 4)
                                  : Hex(reg["address"].get<uint32_t>(), 2);
    std::string text = reg["device"].get<std::string>() + "." + reg["register"].get<std::string>() +
                       " (" + where + ") = " + Hex(reg["value"].get<uint32_t>(), digits) + "\n";
    // A first pass finds the longest name, so that the padding below never cuts one.
    std::size_t nameWidth = 0;
    for (const Json& field : reg["fields"])
        nameWidth = std::max(nameWidth, field["name"].get<std::string>().size());
    for (const Json& field : reg["fields"]) {
        std::string name = field["name"];
        std::string bits = field["bits"];
        name.resize(nameWidth, ' ');
        // Five characters hold a range of two-digit bits, such as 15:10.
        bits.resize(5, ' ');
        const std::string range = field["bits"];
        const std::size_t colon = range.find(':');
        // A range of 6:2 is 6 - 2 + 1 = 5 bits wide, and (5 + 3) / 4 gives it 2 hex digits.
        const unsigned width = colon == std::string::npos
                                   ? 1
                                   : static_cast<unsigned>(std::stoul(range.substr(0, colon)) -
                                                           std::stoul(range.substr(colon + 1)) + 1);
        text += "  " + name + "  " + bits + "  " +
                Hex(field["value"].get<uint32_t>(), static_cast<int>((width + 3) / 4));
        // The meaning can be null, and reading null as a string would throw.
        if (!field["meaning"].is_null())
            text += "  " + field["meaning"].get<std::string>();
        text += "\n";
    }
    return text;
}

void AddRegCommands(Commands& c)
{
    CTool& tool = c.tool;
    struct Values {
        std::vector<std::string> maps;
        // The subcommands share device; they cannot disturb one another, since
        // require_subcommand(1) lets only one of them run.
        std::string device, reg, assignment;
        bool all = false;
    };
    Values& v = c.Make<Values>();
    // Each --map takes one value and is repeated for more; an option bound to a vector would
    // otherwise go on taking the words after it.
    c.app
        .add_option(kMapOption, v.maps,
                    "a register map file or folder of *.yaml (repeatable); before MERAKO_MAPS "
                    "and the installed maps")
        ->allow_extra_args(false);

    auto* reg = c.app.add_subcommand("reg", "registers by name, from the register maps");
    reg->require_subcommand(1);

    auto* list = reg->add_subcommand("list", "the devices of the maps, or one device's registers");
    list->add_option("DEVICE", v.device, "a device of the maps");
    c.addCommon(list);
    list->callback([&] {
        c.action = [&] {
            const MapsHandle maps = LoadRunMaps(c.app);
            char* text = nullptr;
            // An empty DEVICE becomes null, which asks for the devices; the same test below
            // chooses between the "devices" and "registers" keys. The adapter's handle is not
            // used, so a failure is reported as bad input.
            if (merako_maps_list_json(maps.get(), v.device.empty() ? nullptr : v.device.c_str(),
                                      &text) != MERAKO_OK)
                throw UsageError{merako_last_error()};
            const Json listing = TakeJson(text);
            std::string out;
            if (v.device.empty()) {
                for (const Json& device : listing["devices"]) {
                    out += device["name"].get<std::string>() + "  " +
                           device["kind"].get<std::string>();
                    // The bus key decides for both values: a device without it is listed without
                    // an address.
                    if (device.contains("bus"))
                        out += " bus " + std::to_string(device["bus"].get<int>()) + " address " +
                               Hex(device["address"].get<uint32_t>(), 2);
                    out += "  " + device["description"].get<std::string>() + "\n";
                }
            } else {
                for (const Json& r : listing["registers"]) {
                    out += r["name"].get<std::string>() + "  " +
                           (r.contains("mmd") ? "mmd " + std::to_string(r["mmd"].get<int>()) + " "
                                              : std::string()) +
                           Hex(r["address"].get<uint32_t>(), 2) + "  " +
                           std::to_string(r["size"].get<unsigned>()) + " byte  " +
                           r["access"].get<std::string>() +
                           (r["read-changes"].get<bool>() ? "  read changes the device" : "") +
                           "\n";
                    for (const Json& f : r["fields"])
                        out += "  " + f["name"].get<std::string>() + "  " +
                               f["bits"].get<std::string>() + "\n";
                }
            }
            return tool.Done(listing, out);
        };
    });

    auto* read = reg->add_subcommand("read", "read a register and decode its fields");
    read->add_option("DEVICE", v.device, "a device of the maps (an MDIO one as NAME@PHY)")
        ->required();
    read->add_option("REGISTER", v.reg, "a register of the device")->required();
    c.addCommon(read);
    read->callback([&] {
        c.action = [&] {
            const MapsHandle maps = LoadRunMaps(c.app);
            char* text = nullptr;
            if (const int failed = tool.Report(merako_reg_read_json(
                    tool.Handle(), maps.get(), v.device.c_str(), v.reg.c_str(), &text)))
                return failed;
            const Json value = TakeJson(text);
            return tool.Done(value, RegisterText(value));
        };
    });

    auto* write = reg->add_subcommand(
        "write", "change one field (one read, one write) or write a whole register");
    write->add_option("DEVICE", v.device, "a device of the maps (an MDIO one as NAME@PHY)")
        ->required();
    write
        ->add_option("ASSIGNMENT", v.assignment,
                     "REGISTER.FIELD=VALUE or REGISTER=VALUE; VALUE a number or a value's name")
        ->required();
    c.addCommon(write);
    write->callback([&] {
        c.action = [&] {
            // Splits at the first '=' before the maps are loaded. CTRL.MODE=2 gives the target
            // "CTRL.MODE" and the value "2"; the dot is left for the library to read.
            const std::size_t equals = v.assignment.find('=');
            if (equals == std::string::npos)
                throw UsageError{"'" + v.assignment + "' is not REGISTER.FIELD=VALUE"};
            const std::string target = v.assignment.substr(0, equals);
            const std::string value = v.assignment.substr(equals + 1);
            const MapsHandle maps = LoadRunMaps(c.app);
            return tool.Status(merako_reg_write(tool.Handle(), maps.get(), v.device.c_str(),
                                                target.c_str(), value.c_str()));
        };
    });

    auto* dump = reg->add_subcommand(
        "dump", "read every readable register of a device, except those a read changes");
    dump->add_option("DEVICE", v.device, "a device of the maps (an MDIO one as NAME@PHY)")
        ->required();
    dump->add_flag("--all", v.all, "read also the registers whose read changes the device");
    c.addCommon(dump);
    dump->callback([&] {
        c.action = [&] {
            const MapsHandle maps = LoadRunMaps(c.app);
            char* text = nullptr;
            if (const int failed = tool.Report(merako_reg_dump_json(
                    tool.Handle(), maps.get(), v.device.c_str(), v.all ? 1 : 0, &text)))
                return failed;
            const Json value = TakeJson(text);
            std::string out;
            // Entries of a dump are shown by the same function as a single read, so a change to
            // RegisterText alters both commands.
            for (const Json& r : value["registers"])
                out += RegisterText(r);
            // Registers left out are named with their reason, so a gap in the dump can be told
            // from a register the map lacks.
            for (const Json& s : value["skipped"])
                out += "skipped " + s["register"].get<std::string>() + ": " +
                       s["reason"].get<std::string>() + "\n";
            return tool.Done(value, out);
        };
    });
}

} // namespace cli
