#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DeviceLink.h"
#include "merako.h"

namespace cli {

// The calls of core's operations over one libmerako handle: merako is a thin shell over
// the scripting library, and every failure keeps the cause libmerako gives in words
// ("tcp:127.0.0.1:1: connection refused"), which merako prints beside its message.
class CHandleLink final : public core::IDeviceLink {
public:
    CHandleLink();
    ~CHandleLink() override;
    CHandleLink(const CHandleLink&) = delete;
    CHandleLink& operator=(const CHandleLink&) = delete;

    // The adapter string to open: empty means MERAKO_DEVICE, as merako_open reads it.
    void SetAdapter(std::string adapter) { m_adapter = std::move(adapter); }

    // Why the last call failed; "" after a success.
    const std::string& Cause() const { return m_cause; }
    // The last open failed on an adapter string that names nothing (not "none").
    bool Unparsable() const { return m_unparsable; }

    int32_t OpenDevice() override;
    int32_t CloseDevice() override;
    int32_t SendCommand(const char* command, char* answer, int32_t size) override;
    int32_t GetBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t PutBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t SetVoltage(wire::Voltage voltage) override;

private:
    // 1 for MERAKO_OK; otherwise the handle's cause is kept and 0 returned.
    int32_t Result(merako_status status);
    bool Opened();

    merako_t* m_handle = nullptr;
    std::string m_adapter;
    std::string m_cause;
    bool m_unparsable = false;
    std::vector<char> m_answer;
};

} // namespace cli
