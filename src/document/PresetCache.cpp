/*
 * Files parsed presets under the whole block they came from, its text included, so a hit needs no
 * further comparison.
 */
#include "document/PresetCache.h"

namespace tarvik {

const PresetCache::Presets* PresetCache::find(const std::string& type, uint64_t uSize, int64_t checkSum,
                                              const std::string& text) const
{
    auto it = entries_.find(Key(type, uSize, checkSum, text));
    return it == entries_.end() ? nullptr : &it->second;
}

void PresetCache::add(const std::string& type, uint64_t uSize, int64_t checkSum, const std::string& text,
                      Presets presets)
{
    // A second add under an equal key replaces the presets stored first.
    entries_.insert_or_assign(Key(type, uSize, checkSum, text), std::move(presets));
}

} // namespace tarvik
