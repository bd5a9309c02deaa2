/*
 * Maps each text role to a pixel size and weight from a fixed table. It builds fonts from the
 * application font with those values, and a role missing from the table falls back to body.
 */
#include "VivraAppUi/controls/TextStyle.h"

#include <QApplication>

namespace {

struct Entry {
    TextStyle::Role role;
    int pixelSize;
    QFont::Weight weight;
};

constexpr Entry kStyles[] = {
    {TextStyle::Role::title, 32, QFont::Normal},
    {TextStyle::Role::headline, 16, QFont::DemiBold},
    {TextStyle::Role::body, 16, QFont::Medium},
    {TextStyle::Role::footnote, 14, QFont::Normal},
    {TextStyle::Role::caption, 12, QFont::DemiBold},
};

const Entry& entry(TextStyle::Role role)
{
    for (const Entry& e : kStyles) {
        if (e.role == role)
            return e;
    }
    // Index 2 is body: 16 pixels, Medium.
    return kStyles[2];
}

} // namespace

int TextStyle::pixelSize(Role role)
{
    return entry(role).pixelSize;
}

QFont::Weight TextStyle::defaultWeight(Role role)
{
    return entry(role).weight;
}

QFont TextStyle::font(Role role)
{
    return font(role, defaultWeight(role));
}

QFont TextStyle::font(Role role, QFont::Weight weight)
{
    // Family and other attributes come from the application font; only size and weight change.
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize(role));
    font.setWeight(weight);
    return font;
}
