#pragma once

#include <QImage>

// The window a snapshot pictures, as the state sees it: the interface implements it with its
// widgets, so the state links none. Main thread only.
class SnapshotWindow {
public:
    virtual ~SnapshotWindow() = default;

    // Whether the preview is on screen; nothing is pictured otherwise.
    virtual bool isShown() const = 0;
    // Takes the user's input away from the whole window while it is pictured, and gives it back.
    // Destroying the object gives it back too.
    virtual void setUserInteractionEnabled(bool enabled) = 0;
    // The whole window as it is on screen now.
    virtual QImage grab() const = 0;
};
