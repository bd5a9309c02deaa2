/*
 * Holds the process-wide colour scheme and builds the palettes for each scheme. shared() creates
 * one instance on first use; it keeps the desktop palette and scheme of that moment, and a
 * process-cache reset restores them. setColorScheme installs the scheme's palette application-wide
 * and signals only when the scheme changes. applyColorSchemeToWindows first covers each visible
 * window with a picture of its old look that fades out, then switches the scheme.
 */
#include "VivraAppUi/window/WindowStyle.h"

#include "VivraAppUi/animation/SpringValue.h"

#include "platform/ProcessCached.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStyleHints>
#include <QWidget>

WindowStyle& WindowStyle::shared()
{
    // A function-local static is initialised once; the instance is never deleted, so the reset
    // callback's captured pointer stays valid.
    static WindowStyle* const style = [] {
        auto* created = new WindowStyle; // lives for the process
        platform::registerProcessCacheReset([created] { created->startAfresh(); });
        return created;
    }();
    return *style;
}

// The desktop palette is captured at construction, so it is the one in effect at the first call to
// shared().
WindowStyle::WindowStyle()
    : m_desktopPalette(QGuiApplication::palette())
    , m_desktopColorScheme(desktopColorScheme())
    , m_colorScheme(m_desktopColorScheme)
{
}

// Restores the captured state without emitting colorSchemeChanged.
void WindowStyle::startAfresh()
{
    QApplication::setPalette(m_desktopPalette);
    m_colorScheme = m_desktopColorScheme;
}

WindowStyle::ColorScheme WindowStyle::desktopColorScheme()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // A window colour of lightness 28 counts as dark and 242 as light; the split is at 128.
    return window.lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

QPalette WindowStyle::palette(ColorScheme scheme)
{
    QPalette p;
    if (scheme == ColorScheme::dark) {
        p.setColor(QPalette::Window, QColor(28, 28, 30));
        p.setColor(QPalette::WindowText, QColor(235, 235, 245));
        p.setColor(QPalette::Base, QColor(44, 44, 46));
        p.setColor(QPalette::AlternateBase, QColor(58, 58, 60));
        p.setColor(QPalette::Text, QColor(235, 235, 245));
        p.setColor(QPalette::Button, QColor(58, 58, 60));
        p.setColor(QPalette::ButtonText, QColor(235, 235, 245));
        p.setColor(QPalette::PlaceholderText, QColor(235, 235, 245, 100));
        p.setColor(QPalette::ToolTipBase, QColor(58, 58, 60));
        p.setColor(QPalette::ToolTipText, QColor(235, 235, 245));
        p.setColor(QPalette::Mid, QColor(72, 72, 74));
        p.setColor(QPalette::Light, QColor(99, 99, 102));
        p.setColor(QPalette::Dark, QColor(20, 20, 22));
    } else {
        p.setColor(QPalette::Window, QColor(242, 242, 247));
        p.setColor(QPalette::WindowText, QColor(28, 28, 30));
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::AlternateBase, QColor(242, 242, 247));
        p.setColor(QPalette::Text, QColor(28, 28, 30));
        p.setColor(QPalette::Button, QColor(229, 229, 234));
        p.setColor(QPalette::ButtonText, QColor(28, 28, 30));
        p.setColor(QPalette::PlaceholderText, QColor(60, 60, 67, 100));
        p.setColor(QPalette::ToolTipBase, Qt::white);
        p.setColor(QPalette::ToolTipText, QColor(28, 28, 30));
        p.setColor(QPalette::Mid, QColor(199, 199, 204));
        p.setColor(QPalette::Light, Qt::white);
        p.setColor(QPalette::Dark, QColor(142, 142, 147));
    }
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);

    // setColor above fills every group, the disabled one too: a disabled control would look as
    // if it could be pressed. Its text fades towards the background instead, and loses the light
    // etching under it, which shows as a second, offset copy on the dark card.
    const QColor disabledText = scheme == ColorScheme::dark ? QColor(235, 235, 245, kDisabledTextAlpha)
                                                            : QColor(60, 60, 67, kDisabledTextAlpha);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    return p;
}

void WindowStyle::setColorScheme(ColorScheme scheme)
{
    // The palette is installed on every call, even when the scheme is unchanged; only the signal
    // depends on a change.
    QApplication::setPalette(palette(scheme));
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    emit colorSchemeChanged(scheme);
}

void applyColorSchemeToWindows(ViewModel::ColorScheme scheme)
{
    // Each shown window is covered by a picture of its old look that fades away.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // Hidden or minimised windows, and every window while animations are off, switch without a
        // cover.
        if (!window->isVisible() || window->isMinimized() || !SpringValue::animationsEnabled())
            continue;
        auto* cover = new QLabel(window);
        cover->setObjectName(QStringLiteral("crossDissolveCover"));
        // The grab happens before setColorScheme at the end, so the picture shows the old look.
        cover->setPixmap(window->grab());
        cover->setGeometry(window->rect());
        // Clicks go through the cover to the window while it fades.
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* fade = new QGraphicsOpacityEffect(cover);
        cover->setGraphicsEffect(fade);
        cover->show();
        cover->raise();
        auto* animation = new QPropertyAnimation(fade, "opacity", cover);
        animation->setDuration(WindowStyle::kCrossDissolveMs);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        // The opacity effect and the animation are children of the cover, so deleting the cover
        // when the fade ends removes all three.
        QObject::connect(animation, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
        animation->start();
    }
    WindowStyle::shared().setColorScheme(scheme);
}
