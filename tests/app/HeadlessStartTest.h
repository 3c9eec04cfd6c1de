#pragma once
#include "app/NodletApp.h"
#include "platform/bundle/PBundle.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/PPreferences.h"
#include "support/DocumentHost.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarvik::test {

// The application object started without windows (NodletApp::startHeadless)
// in a fresh root folder that stays for every start of one test: the
// program's own folder holds the shipped patches as an installed program
// has them, and the settings of the run go to the root folder.
class HeadlessStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv(NodletApp::kRootVariable, root.path().c_str(), 1);
        const std::string layouts = sourceTreeFile("resources/layouts");
        ASSERT_FALSE(layouts.empty()) << "NODLET_SOURCE_DIR names no source tree";
        std::filesystem::create_directories(root / "app");
        std::filesystem::create_directory_symlink(layouts, root / "app/layouts");
        PBundle::setMainFolder(root / "app");
        forgetNodletTempDir();
        // Settings written before start-up go to the folder of this run.
        PPreferences::forgetAllDomains();
    }
    void TearDown() override
    {
        unsetenv(NodletApp::kRootVariable);
        PBundle::setMainFolder(PBundle::executableFolder());
        forgetNodletTempDir();
        // A later run in this process must not write into this folder.
        PPreferences::forgetAllDomains();
    }

    ScratchFolder root;
};

} // namespace tarvik::test
