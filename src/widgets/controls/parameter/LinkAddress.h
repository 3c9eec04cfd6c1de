#pragma once
#include <string>

namespace tarvik {

// Which addresses a hyperlink label opens: web addresses (http:// and
// https:// with something after them) and mail addresses (mailto: with an
// address), of printable ASCII without blanks; the scheme in any case.
// Anything else (file:, javascript:, custom schemes, a text that could pass
// for a command-line option) is never opened. Pure logic; any thread.
class LinkAddress {
public:
    static bool isOpenable(const std::string& url);
};

} // namespace tarvik
