// A build without yaml-cpp (the MinGW cross build: Debian has it for Linux only) has no register
// maps: the functions are there, so that every build exports the same names, and say why not.
#include <cstdlib>

#include "api/HandleError.h"
#include "api/LastError.h"
#include "merako.h"

namespace {

constexpr const char* kNoMaps = "register maps are not in this build of libmerako (no yaml-cpp)";

} // namespace

merako_status merako_maps_load(const char* const*, size_t, merako_maps** out)
{
    if (out)
        *out = nullptr;
    api::t_lastError = kNoMaps;
    return MERAKO_REFUSED;
}

void merako_maps_free(merako_maps*)
{
}

void merako_free(void* text)
{
    std::free(text);
}

merako_status merako_maps_list_json(const merako_maps*, const char*, char** json)
{
    if (json)
        *json = nullptr;
    api::t_lastError = kNoMaps;
    return MERAKO_REFUSED;
}

namespace {

merako_status NoMaps(merako_t* h, char** json)
{
    if (json)
        *json = nullptr;
    return h ? api::FailHandle(h, MERAKO_REFUSED, kNoMaps) : MERAKO_BAD_ARGUMENT;
}

} // namespace

merako_status merako_reg_read_json(merako_t* h, const merako_maps*, const char*, const char*,
                                   char** json)
{
    return NoMaps(h, json);
}

merako_status merako_reg_write(merako_t* h, const merako_maps*, const char*, const char*,
                               const char*)
{
    return NoMaps(h, nullptr);
}

merako_status merako_reg_dump_json(merako_t* h, const merako_maps*, const char*, int, char** json)
{
    return NoMaps(h, json);
}

merako_status merako_phy_status_json(merako_t* h, const merako_maps*, int, char** json)
{
    return NoMaps(h, json);
}

merako_status merako_phy_mmd_status_json(merako_t* h, const merako_maps*, int, char** json)
{
    return NoMaps(h, json);
}
