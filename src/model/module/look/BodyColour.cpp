/*
 * Writes a colour as four ';'-separated numbers and reads such text back, replacing the stored
 * colour only after every piece has parsed.
 */
#include "model/module/look/BodyColour.h"

#include "util/StringTools.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tarvik {

std::string BodyColour::toText() const
{
    char buf[128];
    // %g keeps six significant digits, so 0.12345678 is stored as 0.123457.
    std::snprintf(buf, sizeof buf, "%g;%g;%g;%g", rgba_[0], rgba_[1], rgba_[2], rgba_[3]);
    std::string text = buf;
    std::replace(text.begin(), text.end(), ',', '.');  // whatever the locale
    return text;
}

bool BodyColour::fromText(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == ';') {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    // No ';' follows the last field, so it is added here; "1;0;0" gives three pieces and is
    // refused.
    pieces.push_back(piece);
    double v[4];
    if (pieces.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (!PStringToDouble(pieces[i], v[i]))
            return false;
    set(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]));
    return true;
}

} // namespace tarvik
