// What can be opened here: the simulated adapter, the serial ports, the maker's libraries named
// in MERAKO_MAKER_LIBRARIES; with --probe, whether each answers. No adapter is chosen or opened
// for it, so the listing works where no adapter is, and says nothing of the one not chosen.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>

#include "cli/Context.h"
#include "merako.h"

namespace cli {

namespace {

struct ListFree {
    void operator()(merako_adapter_list* list) const { merako_adapters_free(list); }
};

std::string Hex4(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value) & 0xFFFFu);
    return text;
}

// What the probe found, for the end of the adapter's line.
std::string ProbeText(const merako_adapter_info& info)
{
    if (info.probe_status == MERAKO_OK)
        return std::string("[") + info.probe_result + "]";
    return std::string("[failed: ") + info.probe_result + "]";
}

Json EntryJson(const merako_adapter_info& info)
{
    Json entry{{"adapter", SafeUtf8(info.adapter)},
               {"kind", info.kind},
               {"description", SafeUtf8(info.description)}};
    if (info.usb_vendor >= 0 && info.usb_product >= 0) {
        entry["usb_vendor"] = Hex4(info.usb_vendor);
        entry["usb_product"] = Hex4(info.usb_product);
    }
    const std::pair<const char*, const char*> texts[] = {{"manufacturer", info.manufacturer},
                                                         {"product", info.product},
                                                         {"serial_number", info.serial_number},
                                                         {"driver", info.driver}};
    for (const auto& [name, text] : texts) {
        if (*text)
            entry[name] = SafeUtf8(text);
    }
    if (info.probed) {
        const bool ok = info.probe_status == MERAKO_OK;
        Json probe{{"ok", ok}, {"status", merako_status_text(info.probe_status)}};
        probe[ok ? "answer" : "error"] = SafeUtf8(info.probe_result);
        entry["probe"] = probe;
    }
    return entry;
}

int List(CTool& tool, bool probe)
{
    merako_adapter_list* raw = nullptr;
    if (merako_adapters(probe ? 1 : 0, &raw) != MERAKO_OK)
        return tool.Failed(merako_last_error());
    const std::unique_ptr<merako_adapter_list, ListFree> list(raw);
    const std::size_t count = merako_adapters_count(list.get());
    std::size_t width = 0;
    for (std::size_t i = 0; i < count; ++i)
        width = std::max(width, std::string(merako_adapters_get(list.get(), i)->adapter).size());
    Json adapters = Json::array();
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const merako_adapter_info& info = *merako_adapters_get(list.get(), i);
        adapters.push_back(EntryJson(info));
        // The adapter string first, alone up to the first blank, ready for --device.
        std::string line = info.adapter;
        std::string rest = info.description;
        if (info.probed)
            rest += (rest.empty() ? "" : "  ") + ProbeText(info);
        if (!rest.empty())
            line += std::string(width - line.size() + 2, ' ') + rest;
        text += line + "\n";
    }
    return tool.Done({{"adapters", adapters}}, text);
}

} // namespace

void AddListCommands(Commands& c)
{
    CTool& tool = c.tool;
    bool& probe = c.Make<bool>();
    auto* list = c.app.add_subcommand(
        "list", "list what can be opened: sim, the serial ports, the maker's libraries named in "
                "MERAKO_MAKER_LIBRARIES; each line starts with its --device string");
    list->add_flag("--probe", probe,
                   "try each: a hello on each serial port (300 ms), an open of each library");
    // No --device: the listing opens none.
    list->add_flag("--json", tool.asJson, "print one JSON object: the adapters, or the error");
    list->callback([&] { c.action = [&] { return List(tool, probe); }; });
}

} // namespace cli
