/*
 * Stores typed values by id for a host message and hands them back, converting between integer and
 * float where asked. Each setter builds a fresh attribute and replaces the old one whole, so
 * nothing of an earlier kind remains. Getters go through find() and fail only for an unknown id; a
 * value of an unsuitable kind reads as zero or empty.
 */
#include "hosts/vst3/VST3HostAttributeList.h"

#include <cstring>

namespace tarvik {

using namespace vst3;

tresult VST3HostAttributeList::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IAttributeList::iid.matches(iid)) {
        addRef();
        *obj = static_cast<IAttributeList*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 VST3HostAttributeList::addRef()
{
    // fetch_add returns the old count, hence the 1 added. Relaxed order is enough, because the
    // caller already holds a reference.
    return static_cast<uint32>(refs_.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32 VST3HostAttributeList::release()
{
    // Acquire and release order makes what other threads did before giving up their references
    // visible before the delete.
    const int32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32>(left);
}

const VST3HostAttributeList::Attribute* VST3HostAttributeList::find(AttrID id) const
{
    auto it = attributes_.find(key(id));
    return it == attributes_.end() ? nullptr : &it->second;
}

tresult VST3HostAttributeList::setInt(AttrID id, int64 value)
{
    Attribute a;
    a.integer = value;
    attributes_[key(id)] = std::move(a);
    return kResultTrue;
}

tresult VST3HostAttributeList::getInt(AttrID id, int64& value)
{
    const Attribute* a = find(id);
    if (!a)
        return kResultFalse;
    // A float loses its fraction, so 2.7 reads as 2. A text or block reads as 0, the untouched
    // default.
    value = a->kind == Kind::Float ? static_cast<int64_t>(a->real) : a->integer;
    return kResultTrue;
}

tresult VST3HostAttributeList::setFloat(AttrID id, double value)
{
    Attribute a;
    a.kind = Kind::Float;
    a.real = value;
    attributes_[key(id)] = std::move(a);
    return kResultTrue;
}

tresult VST3HostAttributeList::getFloat(AttrID id, double& value)
{
    const Attribute* a = find(id);
    if (!a)
        return kResultFalse;
    value = a->kind == Kind::Integer ? static_cast<double>(a->integer) : a->real;
    return kResultTrue;
}

tresult VST3HostAttributeList::setString(AttrID id, const TChar* string)
{
    Attribute a;
    a.kind = Kind::String;
    // A null text is stored as an empty one, so the id exists afterwards.
    if (string) {
        size_t n = 0;
        // The bound is tested first, so no unit beyond it is read.
        while (n < kMaxTextUnits && string[n] != 0)
            ++n;
        a.text.assign(string, n);
    }
    attributes_[key(id)] = std::move(a);
    return kResultTrue;
}

tresult VST3HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes)
{
    const Attribute* a = find(id);
    if (!a)
        return kResultFalse;
    // The size is in bytes: 10 bytes hold 5 units, which leaves 4 for text and 1 for the zero.
    const size_t room = sizeInBytes / sizeof(TChar);
    // Not even the zero would fit, so nothing is written, yet the id counts as found.
    if (!string || room == 0)
        return kResultTrue;
    const size_t n = a->kind == Kind::String ? std::min(a->text.size(), room - 1) : 0;
    if (n > 0)
        std::memcpy(string, a->text.data(), n * sizeof(TChar));
    string[n] = 0;
    return kResultTrue;
}

tresult VST3HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes)
{
    // Null data is accepted only with size 0, which stores an empty block.
    if (sizeInBytes > kMaxBinaryBytes || (!data && sizeInBytes > 0))
        return kResultFalse;
    Attribute a;
    a.kind = Kind::Binary;
    const auto* bytes = static_cast<const uint8_t*>(data);
    a.block.assign(bytes, bytes + sizeInBytes);
    attributes_[key(id)] = std::move(a);
    return kResultTrue;
}

tresult VST3HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes)
{
    const Attribute* a = find(id);
    if (!a) {
        sizeInBytes = 0;
        return kResultFalse;
    }
    if (a->kind != Kind::Binary) {
        data = nullptr;
        sizeInBytes = 0;
        return kResultTrue;
    }
    // Points into the stored block without copying. It stays valid until this id is set again or
    // the list is deleted.
    data = a->block.empty() ? nullptr : a->block.data();
    sizeInBytes = static_cast<uint32>(a->block.size());
    return kResultTrue;
}

} // namespace tarvik
