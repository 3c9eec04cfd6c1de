#pragma once
#include "util/SettingNames.h"

#include <cstdint>
#include <string>

namespace tarvik {

// The user's settings: integers and texts under the names of SettingNames.h,
// in the preferences domain setting::ApplicationId ("com.tarvik.nodlet"),
// stored per user by PPreferences. A setting has no stored default: put the
// default into the variable, then read; a read that finds nothing usable
// leaves the variable untouched and writes no log line. A value written is
// read back at once; flushConfig() makes it persistent.
//
// Threads: any thread except a real-time one (GUI, OSC, workers). Each call
// takes the domain store's lock "Preferences" (PPreferences) for the map
// work; flushConfig() also holds it while the file is written. The property-
// list readers take the main bundle's internal lock (PBundle).

// Stores the setting into value when it is an integer that fits 32 bits
// (a text, boolean or real stored under the key counts as absent).
void readConfigIntValue(const std::string& key, int32_t& value);
// Stores the setting into value when it is a text of at most 2047 UTF-8 bytes.
void readConfigStringValue(const std::string& key, std::string& value);
void writeConfigIntValue(const std::string& key, int32_t value);
// A value that is not UTF-8 is taken as Latin-1 and stored as UTF-8.
void writeConfigStringValue(const std::string& key, const std::string& value);
// Writes the domain's pending changes to the user's preferences file.
void flushConfig();

// The same with an explicit domain (the device library reads the
// application's domain with these). Reads return true when they stored a
// value, writes when they set it, flushConfig when the file was written.
bool readConfigIntValue(const std::string& domain, const std::string& key, int32_t& value);
bool readConfigStringValue(const std::string& domain, const std::string& key, std::string& value);
bool writeConfigIntValue(const std::string& domain, const std::string& key, int32_t value);
bool writeConfigStringValue(const std::string& domain, const std::string& key,
                            const std::string& value);
bool flushConfig(const std::string& domain);

// The application bundle's property lists (PBundle::main()'s Info.plist, then
// the side-car list when start-up loaded it). Keys are ASCII.
//
// A number that fits 32 bits is stored and gives true; a boolean is stored as
// 1 or 0 and gives false (callers of boolean keys preset 1 and look at the
// value); anything else leaves value untouched and gives false.
bool readInfoPlistIntValue(const std::string& key, int32_t& value);
// A text of at most 1023 UTF-8 bytes (the empty text too) is stored and gives
// true; anything else leaves value untouched and gives false.
bool readInfoPlistStringValue(const std::string& key, std::string& value);

} // namespace tarvik
