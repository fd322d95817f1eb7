#pragma once

#include <cstdint>
#include <string>

namespace ui {

// What a page asks of its data view: show a hex dump of bytes it gives, and the text the
// operator sees (the dump, with whatever was typed into it since).
class IDataView {
public:
    virtual ~IDataView() = default;
    // Throws std::invalid_argument above the view's limit and std::bad_alloc when its copy
    // cannot be had; in both cases the view is unchanged.
    virtual void ShowHexDump(const uint8_t* data, uint32_t count) = 0;
    virtual std::u16string Text() const = 0;
};

} // namespace ui
