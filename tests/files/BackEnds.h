#pragma once
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"

#include <gtest/gtest.h>

namespace tarvik::test {

// The audio-file factory with the back ends a test asks for, built fresh
// for the test and destroyed after it. The read-only library is the one
// this build made (NODLET_RUVO_BUNDLE); libsndfile is Debian's.
class BackEnds {
public:
    explicit BackEnds(bool withSndfile = true, bool withBundle = true)
    {
        RUVO::Factory::destroy();
        factory = RUVO::Factory::instance();
        if (withBundle) {
            EXPECT_TRUE(factory->loadBundle(NODLET_RUVO_BUNDLE));
        }
        if (withSndfile) {
            EXPECT_TRUE(factory->attachSndfile(Sndfile::kSystemLibrary));
        }
    }
    ~BackEnds() { RUVO::Factory::destroy(); }

    BackEnds(const BackEnds&) = delete;
    BackEnds& operator=(const BackEnds&) = delete;

    RUVO::Factory* factory;
};

} // namespace tarvik::test
