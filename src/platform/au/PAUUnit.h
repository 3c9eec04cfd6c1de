#pragma once
#include "platform/au/PAUTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

struct PAUComponent;

// One open unit of the unit layer: the component's factory made it, every
// call goes to its entry points, and its own parameter and property changes
// go to the event listeners (PAUEventListener). Calls return the unit's
// result code (au::kErr...); a unit without an entry point answers
// au::kErrInvalidProperty (properties) or au::kErrCannotDoInCurrentContext.
//
// Threads: render and midiEvent on the processing thread; parameter calls
// on any thread; everything else on the GUI thread. The unit's code runs on
// the caller's thread; the layer adds no lock around it.
class PAUUnit {
public:
    // Texts a unit hands out are bounded: at most this many strings ...
    static constexpr size_t kMaxStrings = 65536;
    // ... and this many bytes in one property.
    static constexpr uint32_t kMaxPropertyBytes = 16u << 20;

    // Makes a unit through the component's factory; 0 and the unit, or
    // au::kErrFailedInitialization when the factory gives none.
    static int32_t open(const PAUComponent& component, au::PAUFactoryProc factory, std::unique_ptr<PAUUnit>& out);
    ~PAUUnit();
    PAUUnit(const PAUUnit&) = delete;
    PAUUnit& operator=(const PAUUnit&) = delete;

    const au::PAUComponentDesc& description() const { return desc_; }

    int32_t getPropertyInfo(uint32_t id, uint32_t scope, uint32_t element, uint32_t* size, bool* writable);
    int32_t getProperty(uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t* size);
    int32_t setProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size);
    int32_t initialize();
    int32_t uninitialize();
    int32_t reset(uint32_t scope, uint32_t element);
    int32_t render(uint32_t* actionFlags, const au::PAUTimeStamp* timeStamp, uint32_t bus, uint32_t frames,
                   au::PAUBufferList* data);
    int32_t midiEvent(uint32_t status, uint32_t data1, uint32_t data2, uint32_t offset);
    int32_t getParameter(uint32_t id, uint32_t scope, uint32_t element, float* value);
    int32_t setParameter(uint32_t id, uint32_t scope, uint32_t element, float value, uint32_t offset);

    // A property of zero-ended texts as a list (bounded as above).
    int32_t getStrings(uint32_t id, uint32_t scope, uint32_t element, std::vector<std::string>& out);
    // A property of bytes (the class info's XML text), bounded as above.
    int32_t getBytes(uint32_t id, uint32_t scope, uint32_t element, std::string& out);
    int32_t setBytes(uint32_t id, uint32_t scope, uint32_t element, const std::string& bytes);

private:
    PAUUnit() = default;
    static void unitPropertyChanged(void* host, uint32_t property, uint32_t scope, uint32_t element);
    static void unitParameterChanged(void* host, uint32_t id, uint32_t scope, uint32_t element, float value);

    au::PAUComponentDesc desc_;
    au::PAUHostProcs host_;
    const au::PAUUnitProcs* procs_ = nullptr;
};

} // namespace tarvik
