// MERAKO_DEVICE: a table of backends, chosen by the name before the first colon.
#include "merakolib/Backend.h"

#include <array>

#include "merakolib/StreamLink.h"
#include "merakolib/WireBackend.h"
#include "wire/Address.h"

namespace merakolib {

const char* Describe(Status status)
{
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::NotOpen:
        return "device not open";
    case Status::BadArgument:
        return "bad argument";
    case Status::TooLarge:
        return "over the limit, nothing sent";
    case Status::NoBackend:
        return "no adapter for this MERAKO_DEVICE";
    case Status::OpenFailed:
        return "cannot reach the adapter";
    case Status::WrongHello:
        return "the peer does not speak MERAKO/1";
    case Status::Refused:
        return "refused by the adapter";
    case Status::TimedOut:
        return "timed out";
    case Status::PeerClosed:
        return "connection lost";
    case Status::ProtocolError:
        return "protocol error";
    }
    return "unknown";
}

namespace {

std::unique_ptr<CBackend> CreateSim(std::string_view)
{
    return CreateInProcessBackend();
}

std::unique_ptr<CBackend> CreateTcp(std::string_view argument)
{
    const auto address = wire::ParseHostPort(argument, false, false);
    if (!address || address->host.empty())
        return nullptr;
    return std::make_unique<CWireBackend>(MakeTcpLink(address->host, address->port));
}

std::unique_ptr<CBackend> CreateSerial(std::string_view argument)
{
    if (argument.empty())
        return nullptr;
    return std::make_unique<CWireBackend>(MakeSerialLink(std::string(argument)));
}

struct BackendKind {
    std::string_view name;
    bool takesArgument; // "name:argument" or just "name"
    std::unique_ptr<CBackend> (*create)(std::string_view argument); // nullptr: no adapter
};

constexpr std::array<BackendKind, 4> kBackends{{
    {"sim", false, &CreateSim},
    {"none", false, nullptr},
    {"tcp", true, &CreateTcp},
    {"serial", true, &CreateSerial},
}};

} // namespace

std::unique_ptr<CBackend> CreateBackend(std::string_view device)
{
    if (device.empty())
        device = "sim";
    const std::size_t colon = device.find(':');
    const bool hasArgument = colon != std::string_view::npos;
    const std::string_view name = device.substr(0, colon);
    const std::string_view argument = hasArgument ? device.substr(colon + 1) : std::string_view();
    for (const BackendKind& kind : kBackends)
        if (kind.name == name && kind.takesArgument == hasArgument)
            return kind.create ? kind.create(argument) : nullptr;
    return nullptr;
}

} // namespace merakolib
