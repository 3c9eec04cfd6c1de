#pragma once
#include "widgets/harness/GuiProblems.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarvik::test {

// The program as its own start-up left it (the main runs NodletApp::OnInit
// before the tests): one start for the whole run, so tests only look and
// put back what they change.
class ProgramStartup : public ::testing::Test {
public:
    // Whether OnInit answered true.
    static bool started;
    // Settings written before the start: no processing at start-up (no
    // audio server needed), no tip of the day, cables drawn as lines.
    static std::vector<std::pair<std::string, int>> settings()
    {
        return {{"Application.autoProcess", 0}, {"Application.showTips", 0}, {"GL.cableSteps", 1}};
    }

protected:
    void SetUp() override { ASSERT_TRUE(started) << "the program's start-up failed"; }
    void TearDown() override
    {
        for (const std::string& problem : GuiProblems::take())
            ADD_FAILURE() << problem;
    }
};

} // namespace tarvik::test
