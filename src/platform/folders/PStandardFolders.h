#pragma once
#include <string>

namespace tarvik {

// The user's standard folders on Linux, by the XDG base-directory rules.
// None of them is created here. Any thread (they read the environment, which
// the program does not change after start-up; tests do, between tests).

// $HOME, else the user database's home folder; empty when neither is known.
std::string PHomeFolder();
// The per-user application-data folder: $XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share; empty without a home folder.
std::string PUserDataFolder();
// The per-user configuration folder: $XDG_CONFIG_HOME when absolute, else
// ~/.config; empty without a home folder.
std::string PUserConfigFolder();

} // namespace tarvik
