// The memory buffer and the SPI flash emulator that runs from it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <new>

#include "cli/Context.h"
#include "cli/Files.h"
#include "core/Fields.h"
#include "platform/LargePages.h"

namespace cli {

// Moves bytes between the adapter's memory buffer and files or standard output, and starts and
// stops the flash emulator. RoomOf asks for the memory size; Store uses the answer to limit how
// much input is read, and mem read uses it to size its block. Both mem write and flash load go
// through Store, the latter at offset 0. AddMemoryCommands does no transfer itself: parsing fills
// one shared Values, and each callback only puts its work in c.action.
MemoryRoom RoomOf(CTool& tool)
{
    MemoryRoom room;
    uint32_t size = 0;
    // The status travels inside the result, so a caller must test failed before it uses bytes or
    // words.
    if ((room.failed = tool.Report(merako_memory_size(tool.Handle(), &size))) != 0)
        return room;
    // A size of 0 with a good status means the memory size is not known. The limit then falls back
    // to one transfer, and known stays false so that mem read does not take the fallback for the
    // real size.
    room.known = size != 0;
    if (size == 0) {
        room.bytes = kMostOneTransferCarries;
        room.words = "the " + std::to_string(room.bytes) + " bytes one transfer carries";
    } else {
        room.bytes = size;
        room.words = "the adapter's memory of " + std::to_string(size) + " bytes";
    }
    return room;
}

namespace {

constexpr uint32_t kMost32 = 0xFFFFFFFFu;

// Stores the input at offset, and with verify reads the same range back and compares it.
int Store(CTool& tool, CInput& input, uint32_t offset, bool verify, std::vector<uint8_t>& bytes)
{
    const MemoryRoom room = RoomOf(tool);
    if (room.failed)
        return room.failed;
    // The limit is on the input's length alone; the offset goes to merako_mem_write as given.
    bytes = input.Read(room.bytes, room.words);
    const auto size = static_cast<uint32_t>(bytes.size());
    if (const int failed = tool.Report(merako_mem_write(tool.Handle(), offset, bytes.data(), size)))
        return failed;
    if (!verify)
        return 0;
    std::vector<uint8_t> back(bytes.size());
    if (const int failed = tool.Report(merako_mem_read(tool.Handle(), offset, back.data(), size)))
        return failed;
    // The loop ends at the first difference, so the message names the lowest address that differs:
    // with offset 0x100 and the fourth byte wrong, i is 3 and the text says 0x103.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (back[i] != bytes[i]) {
            // The longest text is 20 characters, 16 hex digits, a parenthesis and the NUL, 38 in
            // all.
            char where[64];
            std::snprintf(where, sizeof where, " (first at offset 0x%zX)", offset + i);
            return tool.Failed(std::string(core::field::text::kVerifyFailed) + where);
        }
    }
    return 0;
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
    // The options and callbacks keep references to these values after this function has returned,
    // so they are made through c and must not become locals.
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
            // The numbers and the clash of -o - with --json are checked before RoomOf makes the
            // first call to the adapter.
            const uint32_t offset = Number("--offset", v.offset, 0, kMost32);
            const uint32_t size = Number("SIZE", v.size, 0, kMost32);
            if (tool.asJson && v.output == "-")
                throw UsageError{"-o: - and --json would both write to standard output"};
            // The answer sets the block size: with a known memory of 65536 bytes, a SIZE of 100000
            // gets a block of one byte. A SIZE of 0 also gets one byte, so the allocation is never
            // for nothing.
            const MemoryRoom room = RoomOf(tool);
            if (room.failed)
                return room.failed;
            // A block of SIZE bytes, but never more than the adapter's memory: more than that
            // is refused by the library before anything lands in the block.
            const uint32_t held = room.known && size > room.bytes ? 1 : std::max(size, uint32_t{1});
            // Megabytes written once by the transfer: on large pages where the system has them,
            // since taking fresh memory 4 KiB at a time costs more than the transfer itself.
            platform::LargeBlock block;
            // When the memory size is unknown, held can be as large as any 32-bit SIZE, so running
            // out of memory is reported like other failures.
            try {
                block = platform::AllocateBytes(held);
            } catch (const std::bad_alloc&) {
                return tool.Failed(std::string(core::field::text::kNoMemory));
            }
            // The call gets the SIZE asked for, not held, so that the library sees the real
            // request and refuses it when it is too large.
            if (const int failed =
                    tool.Report(merako_mem_read(tool.Handle(), offset, block.get(), size)))
                return failed;
            const uint8_t* data = block.get();
            if (!v.output.empty()) {
                WriteOutput(tool, v.output, data, size);
                // The bytes have gone to standard output, so no closing text may follow them
                // there.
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
            const uint32_t offset = Number("--offset", v.offset, 0, kMost32);
            CInput input("FILE", v.input);
            std::vector<uint8_t> bytes;
            if (const int failed = Store(tool, input, offset, v.verify, bytes))
                return failed;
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
            CInput input("FILE", v.image);
            std::vector<uint8_t> bytes;
            // Offset 0 is fixed because the emulator serves the first bytes of the buffer.
            if (const int failed = Store(tool, input, 0, v.flashVerify, bytes))
                return failed;
            // The plain output is the bare byte count, which is the SIZE that flash start takes.
            return tool.Done({{"size", bytes.size()}}, std::to_string(bytes.size()) + "\n");
        };
    });
    auto* start = flash->add_subcommand("start", "emulate a flash of the first SIZE bytes");
    start->add_option("SIZE", v.flashSize, "the image size")->required();
    c.addCommon(start);
    start->callback([&] {
        c.action = [&] {
            // Any 32-bit size passes here, 0 included; the rest is for merako_flash_start to
            // judge.
            const uint32_t size = Number("SIZE", v.flashSize, 0, kMost32);
            return tool.Status(merako_flash_start(tool.Handle(), size));
        };
    });
    auto* stop = flash->add_subcommand("stop", "stop the emulator");
    c.addCommon(stop);
    stop->callback(
        [&] { c.action = [&] { return tool.Status(merako_flash_stop(tool.Handle())); }; });
}

} // namespace cli
