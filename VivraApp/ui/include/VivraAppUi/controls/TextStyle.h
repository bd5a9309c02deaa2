#pragma once

#include <QFont>

// The interface's text styles, all in the desktop's default font, sized in points
// (device-independent pixels). Every label and painted text takes its font from here.
class TextStyle {
public:
    enum class Role {
        title,    // 32: large symbols
        headline, // 16 semibold: confirmation hint
        body,     // 16 medium: panel rows and the bottom bar
        footnote, // 14: section headers, list hints
        caption,  // 12 semibold: switcher icons, footnote
    };

    TextStyle() = delete;

    static int pixelSize(Role role);
    static QFont::Weight defaultWeight(Role role);
    // The role's font; weight overrides the role's own.
    static QFont font(Role role);
    static QFont font(Role role, QFont::Weight weight);
};
