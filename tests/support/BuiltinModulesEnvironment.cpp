#include "modules/Register.h"
#include "util/Log.h"

#include <gtest/gtest.h>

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
        std::vector<std::string> errors;
        tarvik::Log::Sink previous = tarvik::Log::setSink(
            [&errors](tarvik::Log::Level level, const std::string& text) {
                if (level == tarvik::Log::Level::Error)
                    errors.push_back(text);
            },
            true);
        tarvik::registerBuiltinModules();
        tarvik::Log::setSink(previous);
        for (const std::string& error : errors)
            ADD_FAILURE() << "registering the built-in modules: " << error;
    }
};

const ::testing::Environment* const kBuiltinModules =
    ::testing::AddGlobalTestEnvironment(new BuiltinModulesEnvironment);

} // namespace
