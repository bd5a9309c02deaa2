#include "Framepulse/CADisplayLinkDriverHelper.h"
#include "Framepulse/DisplayLink.h"

#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class CountingDelegate : public DisplayLinkDelegate {
public:
    void synchronization() override { ++count; }
    std::atomic<int> count{0};
};

} // namespace

TEST(CADisplayLinkDriverHelper, RealSourceTicksWhileSubscribed)
{
    auto delegate = std::make_shared<CountingDelegate>();
    auto link = std::make_unique<DisplayLink>();
    link->delegatingObject(delegate);
    EXPECT_TRUE(CADisplayLinkDriverHelper::shared().isRunning());
    ASSERT_TRUE(platform::testing::waitUntil([&] { return delegate->count.load() >= 3; }));
    link.reset();
    EXPECT_TRUE(platform::testing::waitUntil([] { return !CADisplayLinkDriverHelper::shared().isRunning(); }));
}
