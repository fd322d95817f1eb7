#include "cli/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/Context.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"

namespace cli {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::string Reason()
{
    return std::strerror(errno);
}

} // namespace

std::vector<uint8_t> ReadInput(std::string_view argument, const std::string& name, uint32_t limit)
{
    const std::string shown = std::string(argument) + ": '" + name + "'";
    std::FILE* stream = stdin;
    File owned(nullptr, &std::fclose);
    if (name != "-") {
        owned.reset(platform::OpenFile(PathArgument(name), "rb"));
        if (!owned)
            throw UsageError{shown + ": cannot open: " + Reason()};
        stream = owned.get();
    }
    const std::string limitText = std::to_string(limit);
    const platform::StreamKind kind = platform::KindOf(stream);
    if (kind.directory)
        throw UsageError{shown + " is a folder"};
    if (kind.regular && kind.size > limit)
        throw UsageError{shown + " holds " + std::to_string(kind.size) + " bytes, more than the " +
                         limitText + " that fit"};

    // Pipes and devices say nothing of their length: read to the end, one byte past the limit
    // at most.
    std::vector<uint8_t> bytes;
    bytes.reserve(kind.regular ? static_cast<std::size_t>(kind.size) : 1u << 16);
    constexpr std::size_t kChunk = 1u << 16;
    for (;;) {
        const std::size_t have = bytes.size();
        const std::size_t room = static_cast<std::size_t>(limit) + 1 - have;
        const std::size_t want = std::min(kChunk, room);
        if (want == 0)
            break;
        bytes.resize(have + want);
        const std::size_t n = std::fread(bytes.data() + have, 1, want, stream);
        bytes.resize(have + n);
        if (n < want) {
            if (std::ferror(stream))
                throw RunFailure{"cannot read " + shown + ": " + Reason()};
            break;
        }
    }
    if (bytes.size() > limit)
        throw UsageError{shown + " holds more than the " + limitText + " bytes that fit"};
    return bytes;
}

void WriteOutput(CTool& tool, const std::string& name, const uint8_t* data, uint32_t size)
{
    if (name == "-") {
        tool.Write(data, size);
        return;
    }
    platform::SafeFileWriter writer(PathArgument(name));
    if (!writer.Open() || !writer.Write(data, size) || !writer.Commit()) {
        writer.Cancel();
        throw RunFailure{"cannot write '" + name + "': " + writer.Error()};
    }
}

} // namespace cli
