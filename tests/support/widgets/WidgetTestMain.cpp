// The main of every widget test: the application object on the offscreen
// platform, in an environment of its own (no real home, settings or log).
#include "platform/trellis/ui/WinApp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TestSupport::CTempFolder home;
    TestSupport::IsolateEnvironment(home.PathUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    Trellis::CWinApp app(argc, argv);
    return RUN_ALL_TESTS();
}
