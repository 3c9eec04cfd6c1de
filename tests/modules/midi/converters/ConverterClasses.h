#pragma once
#include <set>
#include <string>

namespace tarvik::test {

// The classes of the MIDI converter family: creators, extractors, the
// reporters of values and the filters that come with them.
inline const std::set<std::string>& converterClasses()
{
    static const std::set<std::string> classes = {
        "NodletMIDIToFreqAmp",        "NodletMIDINoteCreator",      "MIDICCCreator",
        "MIDICCCreatorMulti",         "MIDICCExtractor",            "MIDICCExtractorMulti",
        "MIDIPitchbendCreator",       "MIDIPitchbendExtractor",     "MIDIPitchbendValueFilter",
        "MIDIAftertouchCreator",      "MIDIChannelPressureCreator", "MIDIAftertouchExtractor",
        "MIDIChannelPressureExtractor", "MIDIBasicChannelRemapper", "MIDIChannelExtractor",
        "MIDIProgramChangeCreator",   "MIDIProgramChangeExtractor", "MIDIMessageCreator",
        "MIDIMessageExtractor",       "MIDIToValue",                "MIDISysExMessageCreator",
        "MIDINoteCreator2",           "MIDINoteExtractor2"};
    return classes;
}

} // namespace tarvik::test
