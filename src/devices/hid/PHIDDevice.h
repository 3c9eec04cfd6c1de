#pragma once
#include "devices/hid/PHIDElement.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

class PHIDElementUpdateListener;

// One HID device of the HID manager's list: its name and type, its axes
// and buttons by cookie, and the listeners that follow its values.
//
// Threads: GUI thread only.
class PHIDDevice {
public:
    enum Type : int32_t { Mouse = 0, Keyboard = 1, Other = 2 };
    using ElementMap = std::map<uint32_t, PHIDElement>;

    virtual ~PHIDDevice() = default;
    PHIDDevice(const PHIDDevice&) = delete;
    PHIDDevice& operator=(const PHIDDevice&) = delete;

    virtual size_t elementCount() const { return elements_.size(); }
    virtual const ElementMap& elements() const { return elements_; }
    // Stop and start delivering values; true when done.
    virtual bool close() = 0;
    virtual bool start() = 0;

    const std::string& name() const { return name_; }
    int32_t type() const { return type_; }
    uint32_t axisCount() const { return axisCount_; }
    uint32_t buttonCount() const { return buttonCount_; }

    // No duplicates; removing an absent listener does nothing.
    void addListener(PHIDElementUpdateListener* listener);
    void removeListener(PHIDElementUpdateListener* listener);
    bool hasListener(const PHIDElementUpdateListener* listener) const;

    // A value of the element with the cookie: every listener in list order
    // (an unknown cookie reaches nobody). Listeners may leave meanwhile.
    void deliver(uint32_t cookie, int64_t value);

protected:
    PHIDDevice() = default;

    std::string name_;
    int32_t type_ = Other;
    uint32_t axisCount_ = 0;
    uint32_t buttonCount_ = 0;
    ElementMap elements_;

private:
    std::vector<PHIDElementUpdateListener*> listeners_;
};

} // namespace tarvik
