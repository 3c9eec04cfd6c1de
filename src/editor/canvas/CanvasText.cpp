/*
 * Supplies the canvas with label texts, translated through wxWidgets, and with pin names read from
 * a module's connector records.
 */
#include "editor/canvas/CanvasText.h"

#include "model/module/Nodlet.h"

#include <wx/intl.h>

namespace tarvik {

std::string translated(const char* text)
{
    return wxGetTranslation(wxString::FromUTF8(text)).utf8_string();
}

std::string pinName(Nodlet* module, int32_t direction, int32_t index, bool groupOwnPin)
{
    if (!module || index < 0)
        return {};
    // A group pin of direction 1 thus reads list 0.
    int32_t list = groupOwnPin ? 1 - direction : direction;
    const std::vector<PinInfo>& pins = module->getConnectors(list);
    return size_t(index) < pins.size() ? pins[size_t(index)].name : std::string();
}

} // namespace tarvik
