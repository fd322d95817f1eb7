// The memory buffer and the SPI flash emulator that runs from it.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <cstring>

#include "cli/Context.h"
#include "cli/Files.h"
#include "core/Fields.h"
#include "wire/Address.h"

namespace cli {

namespace {

} // namespace

MemoryLimit LimitFor(const CTool& tool)
{
    const char* variable = std::getenv("MERAKO_DEVICE");
    const std::string device =
        !tool.deviceChoice.empty() ? tool.deviceChoice : (variable ? variable : "");
    const auto parsed = wire::ParseDeviceChoice(device);
    if (parsed && parsed->kind == wire::DeviceKind::Library)
        return {core::field::kMaxSigned,
                std::to_string(core::field::kMaxSigned) + " bytes, the most one transfer carries",
                false};
    return {core::field::kMemorySize,
            "the adapter's memory of " + std::to_string(core::field::kMemorySize) + " bytes", true};
}

namespace {

// The adapter addresses its memory from its start: bytes behind an offset are written by
// reading what lies before them and writing it back with them.
core::Outcome StoreAt(core::IDeviceLink& link, uint32_t offset, const std::vector<uint8_t>& bytes)
{
    const auto size = static_cast<uint32_t>(bytes.size());
    if (offset == 0)
        return core::WriteMemory(link, bytes.data(), size);
    auto before = core::ReadMemory(link, offset);
    if (!before.ok)
        return before;
    std::vector<uint8_t> whole(static_cast<std::size_t>(offset) + size);
    std::memcpy(whole.data(), before.value.bytes.get(), offset);
    if (size)
        std::memcpy(whole.data() + offset, bytes.data(), size);
    return core::WriteMemory(link, whole.data(), offset + size);
}

// Reads the bytes back and compares them.
core::Outcome Verify(core::IDeviceLink& link, uint32_t offset, const std::vector<uint8_t>& bytes)
{
    auto back = core::ReadMemory(link, offset + static_cast<uint32_t>(bytes.size()));
    if (!back.ok)
        return back;
    core::Outcome outcome;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (back.value.bytes[offset + i] != bytes[i]) {
            char where[64];
            std::snprintf(where, sizeof where, " (first at offset 0x%zX)", offset + i);
            outcome.Fail(std::string(core::field::text::kVerifyFailed) + where);
            break;
        }
    }
    return outcome;
}

// Checks that offset and size lie within the memory; the message names the size argument.
void CheckWithinMemory(const MemoryLimit& limit, std::string_view sizeArgument, uint32_t offset,
                       uint64_t size)
{
    if (offset + size > limit.bytes)
        throw UsageError{std::string(sizeArgument) + ": " + std::to_string(size) +
                         " bytes from offset " + std::to_string(offset) + " go beyond " +
                         limit.words};
}

} // namespace

void AddMemoryCommands(Commands& c)
{
    CTool& tool = c.tool;
    struct Values {
        std::string size, offset = "0", output, input;
        bool verify = false;
        std::string image, flashSize;
        bool flashVerify = false;
    };
    Values& v = c.Make<Values>();

    auto* mem = c.app.add_subcommand("mem", "the adapter's memory buffer");
    mem->require_subcommand(1);
    auto* read = mem->add_subcommand(
        "read", "read SIZE bytes of the buffer: to FILE, or as the panel's hex dump on standard "
                "output");
    read->add_option("SIZE", v.size, "bytes to read")->required();
    read->add_option("--offset", v.offset, "where in the buffer to start")->capture_default_str();
    read->add_option("-o,--output", v.output,
                     "write the bytes to this file (- for standard output); the file is replaced "
                     "only once every byte is written");
    c.addCommon(read);
    read->callback([&] {
        c.action = [&] {
            const MemoryLimit limit = LimitFor(tool);
            const uint32_t offset = Number("--offset", v.offset, 0, limit.bytes);
            const uint32_t size = Number("SIZE", v.size, 0, limit.bytes, limit.words);
            CheckWithinMemory(limit, "SIZE", offset, size);
            if (tool.asJson && v.output == "-")
                throw UsageError{"-o: - and --json would both write to standard output"};
            const auto got = core::ReadMemory(tool.Link(), offset + size);
            if (!tool.Succeeded(got))
                return 1;
            const uint8_t* data = got.value.bytes.get() + offset;
            if (!v.output.empty()) {
                WriteOutput(tool, v.output, data, size);
                if (v.output == "-")
                    return 0;
                return tool.Done({{"size", size}, {"offset", offset}, {"file", SafeUtf8(v.output)}},
                                 "");
            }
            if (tool.asJson)
                return tool.StreamJsonBlock(data, size, offset);
            tool.StreamDump(data, size, offset);
            return 0;
        };
    });

    auto* write = mem->add_subcommand("write", "store the whole FILE in the buffer");
    write->add_option("FILE", v.input, "the file to send (- for standard input)")->required();
    write->add_option("--offset", v.offset, "where in the buffer to store it")
        ->capture_default_str();
    write->add_flag("--verify", v.verify, "read the bytes back and compare them");
    c.addCommon(write);
    write->callback([&] {
        c.action = [&] {
            const MemoryLimit limit = LimitFor(tool);
            const uint32_t offset = Number("--offset", v.offset, 0, limit.bytes);
            const std::vector<uint8_t> bytes = ReadInput("FILE", v.input, limit.bytes - offset);
            if (!tool.Succeeded(StoreAt(tool.Link(), offset, bytes)))
                return 1;
            if (v.verify && !tool.Succeeded(Verify(tool.Link(), offset, bytes)))
                return 1;
            return tool.Done({{"size", bytes.size()}, {"offset", offset}}, "");
        };
    });

    auto* flash = c.app.add_subcommand("flash", "the SPI flash emulator");
    flash->require_subcommand(1);
    auto* load = flash->add_subcommand(
        "load", "store an image at the start of the memory buffer; prints its size");
    load->add_option("FILE", v.image, "the image (- for standard input)")->required();
    load->add_flag("--verify", v.flashVerify, "read the image back and compare it");
    c.addCommon(load);
    load->callback([&] {
        c.action = [&] {
            const std::vector<uint8_t> bytes = ReadInput("FILE", v.image, LimitFor(tool).bytes);
            if (!tool.Succeeded(StoreAt(tool.Link(), 0, bytes)))
                return 1;
            if (v.flashVerify && !tool.Succeeded(Verify(tool.Link(), 0, bytes)))
                return 1;
            return tool.Done({{"size", bytes.size()}}, std::to_string(bytes.size()) + "\n");
        };
    });
    auto* start = flash->add_subcommand("start", "emulate a flash of the first SIZE bytes");
    start->add_option("SIZE", v.flashSize, "the image size")->required();
    c.addCommon(start);
    start->callback([&] {
        c.action = [&] {
            const MemoryLimit limit = LimitFor(tool);
            const uint32_t size = Number("SIZE", v.flashSize, 1, limit.bytes, limit.words);
            return tool.Status(core::FlashStart(tool.Link(), static_cast<int32_t>(size)));
        };
    });
    auto* stop = flash->add_subcommand("stop", "stop the emulator");
    c.addCommon(stop);
    stop->callback([&] { c.action = [&] { return tool.Status(core::FlashStop(tool.Link())); }; });
}

} // namespace cli
