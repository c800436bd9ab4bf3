// The running window plays its animation while it is shown and stops it when it is hidden.
#include "FormsFixture.h"

#include "reports/RunningWinCF.h"

#include <gtest/gtest.h>

namespace {

using namespace kv;

class RunningWinTest : public formstest::FormsTest {
protected:
    RunningWinTest() { Configure("936", "936"); }
};

TEST_F(RunningWinTest, TheAnimationRunsWhileTheWindowIsShown)
{
    TfrmRunningWinC* window = Create<TfrmRunningWinC>(nullptr);
    EXPECT_FALSE(window->Animate1->Active());
    window->Show();
    EXPECT_TRUE(window->Animate1->Active());
    window->Hide();
    EXPECT_FALSE(window->Animate1->Active());
    window->Free();
}

} // namespace
