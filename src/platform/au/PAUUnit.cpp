/*
 * Wraps the C entry points a component's factory returns, so the host can call a unit through one
 * C++ object. open() hands the factory a callback record pointing back at the new object, and
 * changes the unit reports through it are passed to PAUEvents. The forwarding calls check that the
 * entry point they need exists, then return the unit's own result. getBytes, setBytes and
 * getStrings build on the raw property calls and add size limits.
 */
#include "platform/au/PAUUnit.h"

#include "platform/au/PAUComponents.h"
#include "platform/au/PAUEventListener.h"

namespace tarvik {

using namespace au;

int32_t PAUUnit::open(const PAUComponent& component, PAUFactoryProc factory, std::unique_ptr<PAUUnit>& out)
{
    // Destroys a unit the caller still held there, and leaves out empty on every error return.
    out.reset();
    if (!factory)
        return kErrComponentNotFound;
    std::unique_ptr<PAUUnit> unit(new PAUUnit());
    unit->desc_ = component.desc;
    // The record is complete before the factory runs, because the unit may call back from inside
    // it. Its address stays valid afterwards: the object lives on the heap and only the owning
    // pointer moves.
    unit->host_.host = unit.get();
    unit->host_.propertyChanged = &PAUUnit::unitPropertyChanged;
    unit->host_.parameterChanged = &PAUUnit::unitParameterChanged;
    unit->procs_ = factory(&component.desc, &unit->host_);
    // Returning here runs the destructor with procs_ still null, which is why the destructor tests
    // it before dispose.
    if (!unit->procs_)
        return kErrFailedInitialization;
    out = std::move(unit);
    return kNoErr;
}

PAUUnit::~PAUUnit()
{
    // Queued events carry this pointer, so they are removed before the object goes.
    PAUEvents::forgetUnit(this);
    if (procs_ && procs_->dispose)
        procs_->dispose(procs_->self);
}

void PAUUnit::unitPropertyChanged(void* host, uint32_t property, uint32_t scope, uint32_t element)
{
    if (host)
        PAUEvents::propertyChanged(static_cast<PAUUnit*>(host), property, scope, element);
}

// Static, to fit the C function pointer; host is the PAUUnit stored by open(). The null sender
// means no listener is left out.
void PAUUnit::unitParameterChanged(void* host, uint32_t id, uint32_t scope, uint32_t element, float value)
{
    if (host)
        PAUEvents::parameterChanged(nullptr, nullptr, {static_cast<PAUUnit*>(host), id, scope, element}, value);
}

int32_t PAUUnit::getPropertyInfo(uint32_t id, uint32_t scope, uint32_t element, uint32_t* size, bool* writable)
{
    if (!procs_->getPropertyInfo)
        return kErrInvalidProperty;
    uint32_t s = 0;
    uint8_t w = 0;
    const int32_t result = procs_->getPropertyInfo(procs_->self, id, scope, element, &s, &w);
    // The caller's variables are written only on success, and either pointer may be null.
    if (result == kNoErr) {
        if (size)
            *size = s;
        if (writable)
            *writable = w != 0;
    }
    return result;
}

int32_t PAUUnit::getProperty(uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t* size)
{
    if (!procs_->getProperty)
        return kErrInvalidProperty;
    if (!size)
        return kErrParam;
    return procs_->getProperty(procs_->self, id, scope, element, data, size);
}

int32_t PAUUnit::setProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size)
{
    if (!procs_->setProperty)
        return kErrInvalidProperty;
    return procs_->setProperty(procs_->self, id, scope, element, data, size);
}

// A missing initialize, uninitialize or reset counts as success, as there is nothing to do; a
// missing render or midiEvent is an error.
int32_t PAUUnit::initialize()
{
    return procs_->initialize ? procs_->initialize(procs_->self) : kNoErr;
}

int32_t PAUUnit::uninitialize()
{
    return procs_->uninitialize ? procs_->uninitialize(procs_->self) : kNoErr;
}

int32_t PAUUnit::reset(uint32_t scope, uint32_t element)
{
    return procs_->reset ? procs_->reset(procs_->self, scope, element) : kNoErr;
}

int32_t PAUUnit::render(uint32_t* actionFlags, const PAUTimeStamp* timeStamp, uint32_t bus, uint32_t frames,
                        PAUBufferList* data)
{
    if (!procs_->render)
        return kErrCannotDoInCurrentContext;
    return procs_->render(procs_->self, actionFlags, timeStamp, bus, frames, data);
}

int32_t PAUUnit::midiEvent(uint32_t status, uint32_t data1, uint32_t data2, uint32_t offset)
{
    if (!procs_->midiEvent)
        return kErrCannotDoInCurrentContext;
    return procs_->midiEvent(procs_->self, status, data1, data2, offset);
}

int32_t PAUUnit::getParameter(uint32_t id, uint32_t scope, uint32_t element, float* value)
{
    if (!procs_->getParameter)
        return kErrInvalidParameter;
    return procs_->getParameter(procs_->self, id, scope, element, value);
}

int32_t PAUUnit::setParameter(uint32_t id, uint32_t scope, uint32_t element, float value, uint32_t offset)
{
    if (!procs_->setParameter)
        return kErrInvalidParameter;
    return procs_->setParameter(procs_->self, id, scope, element, value, offset);
}

// Asks for the size first, then fetches into a buffer of that size. out changes only on success.
int32_t PAUUnit::getBytes(uint32_t id, uint32_t scope, uint32_t element, std::string& out)
{
    uint32_t size = 0;
    int32_t result = getPropertyInfo(id, scope, element, &size, nullptr);
    if (result != kNoErr)
        return result;
    // Checked before allocating, since the size comes from the unit: 16u << 20 allows up to
    // 16777216 bytes.
    if (size > kMaxPropertyBytes)
        return kErrInvalidPropertyValue;
    std::string bytes(size, '\0');
    result = getProperty(id, scope, element, bytes.data(), &size);
    if (result != kNoErr)
        return result;
    // The second call may change size. A smaller answer trims the text; a larger one is capped at
    // the buffer's length, so no padding is added.
    bytes.resize(std::min<size_t>(size, bytes.size()));
    out = std::move(bytes);
    return kNoErr;
}

int32_t PAUUnit::setBytes(uint32_t id, uint32_t scope, uint32_t element, const std::string& bytes)
{
    // The limit also keeps the narrowing to uint32_t below lossless.
    if (bytes.size() > kMaxPropertyBytes)
        return kErrInvalidPropertyValue;
    return setProperty(id, scope, element, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

int32_t PAUUnit::getStrings(uint32_t id, uint32_t scope, uint32_t element, std::vector<std::string>& out)
{
    std::string bytes;
    const int32_t result = getBytes(id, scope, element, bytes);
    if (result != kNoErr)
        return result;
    // Cleared only after the read succeeded, so a failed call leaves the caller's list as it was.
    out.clear();
    size_t start = 0;
    // The five bytes A, 0, 0, B, C give "A", "" and "BC": an empty text is kept, and a last text
    // without its zero runs to the end. A closing zero adds no extra entry. Texts past kMaxStrings
    // are left out and the call still succeeds.
    while (start < bytes.size() && out.size() < kMaxStrings) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        out.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return kNoErr;
}

} // namespace tarvik
