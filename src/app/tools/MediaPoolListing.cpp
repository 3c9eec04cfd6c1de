/*
 * Turns byte counts into display text, ranks two files by one information row and adds up memory
 * rows. The functions are static and keep no state of their own between calls.
 */
#include "app/tools/MediaPoolListing.h"

#include <sstream>

namespace tarvik {

MediaPoolListing::Amount MediaPoolListing::ramAmount(uint64_t bytes)
{
    const double b = static_cast<double>(bytes);
    std::ostringstream text;
    if (b < 1024.0) {
        text << bytes;
        return {text.str(), Unit::Bytes};
    }
    if (b >= 1048576.0) {
        text << b / 1048576.0;
        return {text.str(), Unit::Megabytes};
    }
    // 1536 bytes end here as "1.5" and Kilobytes, while 1572864 bytes have already returned above
    // as "1.5" and Megabytes.
    text << b / 1024.0;
    return {text.str(), Unit::Kilobytes};
}

int MediaPoolListing::compare(const std::vector<MediaInfoRow>& a, const std::vector<MediaInfoRow>& b, int column)
{
    if (column < 0 || static_cast<size_t>(column) >= a.size() || static_cast<size_t>(column) >= b.size())
        return 0;
    const MediaInfoRow& x = a[static_cast<size_t>(column)];
    const MediaInfoRow& y = b[static_cast<size_t>(column)];
    // The kind of a's row alone picks the comparison; the kind of b's row is not looked at.
    switch (x.kind) {
    case MediaInfoRow::Text: {
        const int order = x.textValue.compare(y.textValue);
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    case MediaInfoRow::Integer: {
        const auto u = static_cast<uint64_t>(x.intValue), v = static_cast<uint64_t>(y.intValue);
        return u < v ? -1 : u > v ? 1 : 0;
    }
    default:
        // A NaN on either side fails both tests and so counts as equal.
        return x.realValue < y.realValue ? -1 : x.realValue > y.realValue ? 1 : 0;
    }
}

uint64_t MediaPoolListing::ramBytes(const std::vector<MediaInfoRow>& rows, const std::string& ramLabel)
{
    uint64_t sum = 0;
    for (const MediaInfoRow& row : rows)
        if (row.label == ramLabel)
            sum += static_cast<uint64_t>(row.intValue);
    return sum;
}

} // namespace tarvik
