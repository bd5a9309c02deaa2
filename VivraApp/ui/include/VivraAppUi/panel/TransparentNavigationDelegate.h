#pragma once

#include "VivraAppUi/panel/NavigationAnimator.h"

#include <memory>

// Gives the panel's navigation its slide-in push and pop. The panel keeps the newest one alive and
// installs it on its navigation stack.
class TransparentNavigationDelegate {
public:
    enum class Operation { none, push, pop };

    TransparentNavigationDelegate();
    ~TransparentNavigationDelegate();

    // The push animator for a push, the pop animator for a pop, none otherwise. Borrowed.
    NavigationAnimator* animationController(Operation operation) const;

    // The destination's vertical offset during and after a push to a final frame of this height,
    // and the source's during a pop to a final frame of this height.
    static double pushOffset(double finalHeight);
    static double popOffset(double finalHeight);

private:
    std::unique_ptr<NavigationAnimator> m_pushAnimation;
    std::unique_ptr<NavigationAnimator> m_popAnimation;
};
