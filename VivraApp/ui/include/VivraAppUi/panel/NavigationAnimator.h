#pragma once

#include <memory>

class NavigationTransitionContext;

// Animates one push or pop of a NavigationStack.
class NavigationAnimator {
public:
    virtual ~NavigationAnimator() = default;
    virtual double transitionDuration() const = 0;
    virtual void animateTransition(const std::shared_ptr<NavigationTransitionContext>& context) = 0;
};
