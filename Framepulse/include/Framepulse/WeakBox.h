#pragma once

#include <memory>

class DisplayLinkDriver;

// A registry entry: holds a driver without keeping it alive.
struct WeakBox {
    WeakBox() = default;
    explicit WeakBox(std::weak_ptr<DisplayLinkDriver> driver)
        : object(std::move(driver))
    {
    }

    std::weak_ptr<DisplayLinkDriver> object;
};
