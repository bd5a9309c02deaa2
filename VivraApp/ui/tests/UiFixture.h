#pragma once

#include "VivraAppUi/window/ContentView.h"
#include "VivraAppUi/panel/PanelView.h"
#include "VivraAppUi/animation/SpringValue.h"
#include "VivraAppUi/window/WindowStyle.h"

#include "VivraApp/AboutToDo.h"
#include "VivraApp/PanelViewModel.h"

#include "platform/testing/ManualThrottleTimer.h"

#include "shared/ARVUserDefaults.h"
#include "shared/ARVUtils.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The application's window with its own state objects: page requests and the confirmation timer
// move only when the test says so, springs and slides jump to their ends, and the application's
// end is counted instead of ending the test.
class UiFixture : public ::testing::Test {
protected:
    using ManualThrottleTimer = platform::testing::ManualThrottleTimer;

    ManualThrottleTimer::State routing;
    ManualThrottleTimer::State cancelTimer;
    std::unique_ptr<PanelViewModel> panelVM = std::make_unique<PanelViewModel>(std::make_unique<ManualThrottleTimer>(routing));
    std::unique_ptr<AboutToDo> aboutTo = std::make_unique<AboutToDo>(std::make_unique<ManualThrottleTimer>(cancelTimer));
    std::unique_ptr<ContentView> window;
    int terminations = 0;

    void SetUp() override
    {
        SpringValue::setAnimationsEnabled(false);
        // The store is the process's one; each case starts from its defaults.
        ARVUserDefaults::standardUserDefaults().resetToDefaultValues();
        ARVUtils::setTerminateHandler([this] { ++terminations; });
        WindowStyle::shared().setColorScheme(ViewModel::ColorScheme::light);
    }

    void TearDown() override
    {
        window.reset();
        ARVUtils::setTerminateHandler({});
        SpringValue::setAnimationsEnabled(true);
    }

    void open(ViewModel::ColorScheme scheme = ViewModel::ColorScheme::light)
    {
        WindowStyle::shared().setColorScheme(scheme);
        window = std::make_unique<ContentView>(scheme, aboutTo.get(), panelVM.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    PanelView* panel() const { return window->panelView(); }
    ViewModel* vm() const { return window->viewModel(); }

    // Ends the running throttle interval, delivering the latest held request.
    bool deliver()
    {
        const bool fired = ManualThrottleTimer::fire(routing);
        QCoreApplication::processEvents();
        return fired;
    }
    // One request after a quiet interval: delivered, and its interval ended.
    void route()
    {
        deliver();
        deliver();
    }
};
