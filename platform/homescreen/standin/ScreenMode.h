#pragma once

#include <QSize>

// The device the stand-in plays, with the screen size in points.
enum class ScreenMode { phone, pad, carPlay };

inline QSize screenSizeOf(ScreenMode mode)
{
    switch (mode) {
    case ScreenMode::pad: return {820, 1180};
    case ScreenMode::carPlay: return {800, 480};
    case ScreenMode::phone: break;
    }
    return {390, 844};
}
