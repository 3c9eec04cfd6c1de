#pragma once

namespace tarvik {

// Hands every module folder's table of types to the built-in catalogue
// (BasicNodletsCatalogue::addRows) and installs the adapters and links that
// patches reach through services. Registration is explicit so that nothing
// depends on static initialisers a static library would drop: whoever
// builds a factory setup (the application at start-up, the test binaries'
// global environment) calls registerBuiltinModules() once, on the start-up
// thread, before any module is created. Calling it again changes nothing.
// It then checks the catalogue's list against the rows given and logs an
// error line for each mismatch (BasicNodletsCatalogue::mismatches).
void registerBuiltinModules();

} // namespace tarvik
