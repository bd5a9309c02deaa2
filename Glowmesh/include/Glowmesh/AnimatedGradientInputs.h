#pragma once

#include <platform/PlatformColor.h>

#include <vector>

// Everything the animated gradient is drawn from, as one value: what a VivraView reads from its
// source on every evaluation and hands to its AnimatedMulticolorGradientView. The defaults are the
// values a new gradient view starts with.
struct AnimatedGradientInputs {
    // In order; with repeats they are cycled over all eight points, otherwise the first eight are
    // used. Empty shows transparent black.
    std::vector<platform::PlatformColor> colors;
    double speed = 1.0;           // drift; 0 or below stops the motion
    double bias = 0.01;           // added to every distance term of the blend
    double noise = 0;             // per-pixel jitter of the sample position, in pixels
    double transitionSpeed = 1.0; // cross-fade; 0 or below switches colours at once
    int frameLimit = 0;           // frames per second, 0 or below for no limit
    double renderScale = 1.0;     // drawable pixels per point
    bool pauseRender = false;     // keeps the last frame on screen and draws nothing
    bool repeats = false;

    friend bool operator==(const AnimatedGradientInputs&, const AnimatedGradientInputs&) = default;
};
