#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace ui {

// The class name of the data view: a template control a dialog declares one (UseDataView) is
// made by whatever the application registered for this name with its toolkit's layer.
inline constexpr std::string_view kDataViewClass = "MerakoDataView";

// Controls the dialog layer does not know itself, by class name. The application registers a
// creator for each class it uses (the data view); the layer asks for it when a template names
// the class. What a creator makes is the toolkit's own business, so each toolkit gives its own
// Creator type and has its own table.
template <class Creator> class CControlFactory {
public:
    static void Register(std::string_view className, Creator creator)
    {
        Table()[std::string(className)] = std::move(creator);
    }
    // The creator registered for className; nullptr when none was.
    static const Creator* Find(std::string_view className)
    {
        const auto& table = Table();
        auto it = table.find(className);
        return it == table.end() ? nullptr : &it->second;
    }

private:
    static std::map<std::string, Creator, std::less<>>& Table()
    {
        static std::map<std::string, Creator, std::less<>> table;
        return table;
    }
};

} // namespace ui
