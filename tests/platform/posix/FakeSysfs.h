#pragma once
// A sysfs tree in a temporary folder, laid out as the kernel lays it out: devices under
// devices/, drivers and subsystems as links into bus/, the tty class as links to the ports.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace merakotest {

class CFakeSysfs {
public:
    explicit CFakeSysfs(const std::string& name)
        : m_root(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "class" / "tty");
    }
    ~CFakeSysfs() { std::filesystem::remove_all(m_root); }
    CFakeSysfs(const CFakeSysfs&) = delete;
    CFakeSysfs& operator=(const CFakeSysfs&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

    // A file with its text; folders on the way are made.
    void Write(const std::string& relative, const std::string& text) const
    {
        const auto path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A link at relative to target (relative to the root), spelled relative as sysfs spells it.
    void Link(const std::string& relative, const std::string& target) const
    {
        const auto path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::remove(path); // a device made twice links once
        std::filesystem::create_directory_symlink(
            std::filesystem::relative(m_root / target, path.parent_path()), path);
    }
    // A device folder with its subsystem and, unless empty, its driver.
    void Device(const std::string& device, const std::string& bus, const std::string& driver) const
    {
        std::filesystem::create_directories(m_root / device);
        std::filesystem::create_directories(m_root / "bus" / bus / "drivers");
        Link(device + "/subsystem", "bus/" + bus);
        if (!driver.empty()) {
            std::filesystem::create_directories(m_root / "bus" / bus / "drivers" / driver);
            Link(device + "/driver", "bus/" + bus + "/drivers/" + driver);
        }
    }
    // The tty name under parent (a device folder, or "" for none), listed in class/tty; devName
    // is the uevent's DEVNAME.
    void Tty(const std::string& parent, const std::string& name, const std::string& devName) const
    {
        const std::string tty =
            (parent.empty() ? std::string("devices/virtual") : parent) + "/tty/" + name;
        Write(tty + "/uevent", "MAJOR=4\nMINOR=64\nDEVNAME=" + devName + "\n");
        if (!parent.empty())
            Link(tty + "/device", parent);
        Link("class/tty/" + name, tty);
    }
    // A USB device with its identity; the files for empty texts are left out.
    void UsbDevice(const std::string& device, const std::string& vendor, const std::string& product,
                   const std::string& manufacturer, const std::string& productName,
                   const std::string& serial) const
    {
        Device(device, "usb", "usb");
        Write(device + "/idVendor", vendor + "\n");
        Write(device + "/idProduct", product + "\n");
        if (!manufacturer.empty())
            Write(device + "/manufacturer", manufacturer + "\n");
        if (!productName.empty())
            Write(device + "/product", productName + "\n");
        if (!serial.empty())
            Write(device + "/serial", serial + "\n");
    }

private:
    std::filesystem::path m_root;
};

} // namespace merakotest
