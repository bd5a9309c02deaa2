#pragma once

#include "VivraAppUi/panel/NavigationAnimator.h"

// The new page slides in from the right over the old one, which slides out to the left.
class SlideInPushAnimation final : public NavigationAnimator {
public:
    double transitionDuration() const override { return 0.6; }
    void animateTransition(const std::shared_ptr<NavigationTransitionContext>& context) override;
};

// The old page slides out to the right and uncovers the previous one coming in from the left.
class SlideInPopAnimation final : public NavigationAnimator {
public:
    double transitionDuration() const override { return 0.6; }
    void animateTransition(const std::shared_ptr<NavigationTransitionContext>& context) override;
};
