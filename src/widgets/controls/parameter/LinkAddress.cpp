/*
 * Accepts an address in two stages: PIsOpenableUrl has to agree first, then the scheme before the
 * first colon picks the test for the rest.
 */
#include "widgets/controls/parameter/LinkAddress.h"

#include "platform/launcher/PLauncher.h"

#include <algorithm>
#include <cctype>

namespace tarvik {

bool LinkAddress::isOpenable(const std::string& url)
{
    if (!PIsOpenableUrl(url.c_str()))
        return false;
    const size_t colon = url.find(':');
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https")
        return rest.size() > 2 && rest.compare(0, 2, "//") == 0 && rest[2] != '/';
    if (scheme == "mailto")
        return !rest.empty();
    return false;
}

} // namespace tarvik
