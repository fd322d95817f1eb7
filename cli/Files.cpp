/*
 * Opens the inputs and writes the outputs that commands name, where "-" stands for standard input
 * or output. The constructor opens the input and settles what can be known without reading: its
 * kind, its size and whether one transfer could carry it. Read then takes the limit, so a caller
 * can build the input first and ask the adapter for its room in between. Input that is unfit
 * throws UsageError, while a read or write that breaks off throws RunFailure.
 */
#include "cli/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/Context.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"

namespace cli {

namespace {

// Reads errno as it stands, so it belongs to the call that has just failed.
std::string Reason()
{
    return std::strerror(errno);
}

} // namespace

CInput::CInput(std::string_view argument, const std::string& name)
    : m_shown(std::string(argument) + ": '" + name + "'")
{
    if (name != "-") {
        m_owned.reset(platform::OpenFile(PathArgument(name), "rb"));
        if (!m_owned)
            throw UsageError{m_shown + ": cannot open: " + Reason()};
        m_stream = m_owned.get();
    }
    // Standard input gets this check too, so a file redirected into it is measured like a named
    // one.
    const platform::StreamKind kind = platform::KindOf(m_stream);
    if (kind.directory)
        throw UsageError{m_shown + " is a folder"};
    m_regular = kind.regular;
    m_size = kind.size;
    if (m_regular && m_size > kMostOneTransferCarries)
        throw UsageError{m_shown + " holds " + std::to_string(m_size) + " bytes, more than the " +
                         std::to_string(kMostOneTransferCarries) + " one transfer carries"};
}

std::vector<uint8_t> CInput::Read(uint32_t limit, const std::string& words)
{
    if (m_regular && m_size > limit)
        throw UsageError{m_shown + " holds " + std::to_string(m_size) + " bytes, more than " +
                         words};

    // Pipes and devices say nothing of their length: read to the end, one byte past the limit
    // at most.
    std::vector<uint8_t> bytes;
    bytes.reserve(m_regular ? static_cast<std::size_t>(m_size) : 1u << 16);
    constexpr std::size_t kChunk = 1u << 16;
    for (;;) {
        const std::size_t have = bytes.size();
        // One byte past the limit is enough to prove an excess. With a limit of 100000 the reads
        // ask for 65536 and then 34465 bytes; if both come in full, 100001 bytes are held, room is
        // 0 and the loop ends.
        const std::size_t room = static_cast<std::size_t>(limit) + 1 - have;
        const std::size_t want = std::min(kChunk, room);
        if (want == 0)
            break;
        bytes.resize(have + want);
        const std::size_t n = std::fread(bytes.data() + have, 1, want, m_stream);
        bytes.resize(have + n);
        // fread comes up short at the end of the input or on an error, and only ferror tells them
        // apart.
        if (n < want) {
            if (std::ferror(m_stream))
                throw RunFailure{"cannot read " + m_shown + ": " + Reason()};
            break;
        }
    }
    if (bytes.size() > limit)
        throw UsageError{m_shown + " holds more than " + words};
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
