#pragma once
#include <string>

namespace tarvik::bench {

// The text of a patch of N Gains in the main group, each feeding the next,
// laid out 1000 to a row, with a parameter link of the gain every 100
// modules.
inline std::string gainChainPatch(int modules)
{
    auto uidOf = [](int i) { return "UID_" + std::to_string(100 + i); };
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                       "<BoardLayout scaleFactor=\"-1\">\n"
                       "\t<NodletGroup id=\"UID_1\" displayName=\"Big\" processingMode=\"process\">\n";
    for (int i = 0; i < modules; ++i) {
        text += "\t\t<Nodlet id=\"" + uidOf(i) +
                "\" type=\"com.tarvik.Gain\" displayName=\"Gain\" processingMode=\"process\">\n"
                "\t\t\t<Geometry x=\"" + std::to_string(i % 1000 * 10) + "\" y=\"" +
                std::to_string(i / 1000 * 10) + "\" w=\"120\" h=\"60\"/>\n"
                "\t\t\t<Parameter id=\"0\" userMin=\"0\" userMax=\"3.16228\" lockedForRandom=\"false\" "
                "mutationFactor=\"0.1\">0.25</Parameter>\n"
                "\t\t</Nodlet>\n";
    }
    for (int i = 1; i < modules; ++i)
        text += "\t\t<Link producerId=\"" + uidOf(i - 1) + "\" producerChannel=\"0\" listenerId=\"" + uidOf(i) +
                "\" listenerChannel=\"0\"/>\n";
    text += "\t</NodletGroup>\n";
    for (int i = 0; i + 1 < modules; i += 100)
        text += "\t<ParameterLink producerId=\"" + uidOf(i) + "\" producerParamId=\"0\" listenerId=\"" +
                uidOf(i + 1) + "\" listenerParamId=\"0\"/>\n";
    text += "</BoardLayout>\n";
    return text;
}

} // namespace tarvik::bench
