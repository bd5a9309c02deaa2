#pragma once

#include "VivraApp/ViewModel.h"

#include <QObject>
#include <QPalette>

// The application's own appearance, light or dark, which every window is styled in. Main thread
// only.
class WindowStyle : public QObject {
    Q_OBJECT

public:
    using ColorScheme = ViewModel::ColorScheme;

    // How long a window cross-dissolves into its new style.
    static constexpr int kCrossDissolveMs = 500;
    // The opacity of a disabled control's text.
    static constexpr int kDisabledTextAlpha = 77;

    static WindowStyle& shared();

    ColorScheme colorScheme() const { return m_colorScheme; }
    // Sets the scheme and the application's palette, without a transition.
    void setColorScheme(ColorScheme scheme);

    // The desktop's own choice, read from its palette.
    static ColorScheme desktopColorScheme();
    static QPalette palette(ColorScheme scheme);

signals:
    void colorSchemeChanged(ViewModel::ColorScheme scheme);

private:
    WindowStyle();
    // Back to the desktop's palette and scheme, as at first use (between test cases).
    void startAfresh();

    const QPalette m_desktopPalette; // the application's palette before any scheme was set
    const ColorScheme m_desktopColorScheme;
    ColorScheme m_colorScheme;
};

// Restyles every window of the application in scheme, each cross-dissolving from its old look
// over kCrossDissolveMs. Views that follow the scheme are told through WindowStyle's signal.
void applyColorSchemeToWindows(ViewModel::ColorScheme scheme);
