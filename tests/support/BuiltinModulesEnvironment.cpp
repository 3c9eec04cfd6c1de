#include "modules/Register.h"
#include "platform/hid/PHIDMemorySystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace {

// Registers the built-in module creators once before any test of the binary
// runs, as the application does at start-up; a registration line that is
// refused (an id missing from the catalogue, a row registered twice) fails
// every test. This file is compiled into each core test binary (not into the
// support library) so that the linker cannot drop it.
class BuiltinModulesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Modules never read this machine's input devices in tests: the HID
        // system is an empty in-process one unless a test installs another.
        tarvik::PHIDSystem::install(std::make_unique<tarvik::PHIDMemorySystem>());
        std::vector<std::string> errors;
        {
            tarvik::test::LogCapture log;
            tarvik::registerBuiltinModules();
            errors = log.errors();
        }
        for (const std::string& error : errors)
            ADD_FAILURE() << "registering the built-in modules: " << error;
    }
};

const ::testing::Environment* const kBuiltinModules =
    ::testing::AddGlobalTestEnvironment(new BuiltinModulesEnvironment);

} // namespace
