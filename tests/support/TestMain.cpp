#include "platform/ProcessStartup.h"

#include <gtest/gtest.h>

// Every test binary starts its process as the app does: SIGPIPE ignored, SIGCHLD at its
// default, the open-files limit raised.
int main(int argc, char** argv) {
    orvanta::ProcessStartup::prepare();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
