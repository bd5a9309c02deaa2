/*
 * Checks, from pixels as drawn, that the focus ring and the empty home list's invitation button
 * have enough contrast, in both the light and the dark scheme. The Contrast fixture opens the
 * window active and grabs each control's rectangle out of the whole window, so the card and
 * whatever shows through it are part of the image. The ring is measured by comparing a control
 * drawn with its focus and without it. A separate test paints the ring alone over a grid of
 * background colours. All ratios come from the helpers in DrawnColors.h.
 */
#include "UiFixture.h"

#include "VivraAppUi/controls/FocusRing.h"
#include "VivraAppUi/pages/EmptyHolder.h"
#include "VivraAppUi/pages/PresetPanelView.h"
#include "VivraAppUi/panel/PanelBottomBar.h"
#include "VivraAppUi/panel/PanelButton.h"
#include "VivraAppUi/panel/PanelRootPage.h"
#include "VivraAppUi/panel/PresetPicker.h"
#include "VivraAppUi/switcher/SwitcherButton.h"
#include "VivraAppUi/switcher/SwitcherView.h"

#include "DrawnColors.h"

#include "shared/PresetManager.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

namespace {

using ColorScheme = ViewModel::ColorScheme;

// Read off the window as drawn, with the default preset behind the card.
class Contrast : public UiFixture, public ::testing::WithParamInterface<ColorScheme> {
protected:
    void openActive()
    {
        open(GetParam());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QImage grabOf(const QWidget* control) const
    {
        // Grabbed from the window rather than from the control, so the pixels behind the control
        // are in the image; RGB32 drops alpha, since contrast() expects opaque colours.
        return window->grab(QRect(control->mapTo(window.get(), QPoint()), control->size())).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The focus ring's strongest pixel against what lies under it: control drawn with its focus
    // shown, and again without.
    double ringContrast(QWidget* control)
    {
        // Tabs from the focused widget, or from the window when nothing has focus, until control
        // has it; losing the focus altogether returns 0, which fails every threshold.
        while (QApplication::focusWidget() != control) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(window.get()), Qt::Key_Tab);
            if (!QApplication::focusWidget())
                return 0;
        }
        EXPECT_TRUE(FocusRing::isShown(control));
        const QImage with = grabOf(control);
        // Same rectangle grabbed without the focus, so each pixel pair differs only by what the
        // ring drew; best starts at 1, the ratio of identical pixels.
        control->clearFocus();
        const QImage without = grabOf(control);
        // Gives the focus back by Tab so the control is left focused as it was found.
        control->setFocus(Qt::TabFocusReason);
        double best = 1;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x)
                best = std::max(best, contrast(with.pixel(x, y), without.pixel(x, y)));
        }
        return best;
    }
};

} // namespace

TEST_P(Contrast, TheFocusRingStandsOutOnTheCard)
{
    openActive();
    for (QWidget* control :
         {static_cast<QWidget*>(panel()->rootPage()->lockPicker()), static_cast<QWidget*>(panel()->bottomBar()->moreButton())}) {
        const double measured = ringContrast(control);
        EXPECT_GE(measured, 3.0) << control->metaObject()->className();
    }
}

// The switcher's buttons and the hint lie on the gradient, and the card lets it through: the
// ring stands out on any colour, not only on the card's own.
TEST(FocusRingContrast, TheRingStandsOutOnEveryColour)
{
    // Whole pixels, and the half pixels a centred ring may start at.
    for (const QRectF& rect : {QRectF(0, 0, 32, 24), QRectF(0.5, 0.5, 31, 23)}) {
        double worst = 21;
        QRgb worstColour = 0;
        // Steps of 17 give 16 values per channel (0, 17, … 255), so 4096 backgrounds for each
        // rectangle.
        for (int r = 0; r <= 255; r += 17) {
            for (int g = 0; g <= 255; g += 17) {
                for (int b = 0; b <= 255; b += 17) {
                    const QRgb background = qRgb(r, g, b);
                    QImage image(32, 24, QImage::Format_RGB32);
                    image.fill(background);
                    QPainter painter(&image);
                    FocusRing::paint(painter, rect);
                    painter.end();
                    // Distinct colours only; the background itself is among them but contrasts 1
                    // with itself, so only pixels the ring changed can raise best.
                    QSet<QRgb> drawnColours;
                    for (int y = 0; y < image.height(); ++y) {
                        for (int x = 0; x < image.width(); ++x)
                            drawnColours.insert(image.pixel(x, y));
                    }
                    double best = 1;
                    for (QRgb colour : std::as_const(drawnColours))
                        best = std::max(best, contrast(colour, background));
                    // worst keeps the lowest best-pixel ratio over all backgrounds, with the
                    // colour where it occurred for the failure message.
                    if (best < worst) {
                        worst = best;
                        worstColour = background;
                    }
                }
            }
        }
        // Masks off alpha so the message prints the plain RGB value.
        EXPECT_GE(worst, 3.0) << "on #" << std::hex << (worstColour & 0xffffff) << " at " << rect.x();
    }
}

TEST_P(Contrast, TheEmptyListsInvitationReadsOnTheCardInTheAccentsHue)
{
    // The process's library may still hold an earlier case's presets; this case's folder has none.
    PresetManager::shared().reloadPresets();
    openActive();
    // The request is delivered by route(), and processEvents lets the list lay out before its
    // holder's visibility is checked.
    panelVM->panelTypeSubject().send(PanelType::preset(PanelTarget::homeScreen));
    route();
    QCoreApplication::processEvents();
    PresetPanelView* list = panel()->homePresetPage();
    ASSERT_TRUE(list->emptyHolder()->isVisible());
    list->scrollArea()->verticalScrollBar()->setValue(0);
    QPushButton* invitation = list->emptyHolder()->inviteButton();
    const QImage image = grabOf(invitation);
    // The commonest pixel is taken as the card and the pixel farthest from it as the text's ink;
    // 4.5 is the threshold checked.
    const QRgb card = commonest(image);
    const QRgb ink = inkOn(image, card);
    EXPECT_GE(contrast(ink, card), 4.5);
    const QColor accent = list->accentColor();
    // Hues are compared only when both colours are clearly saturated (above 40 on Qt's 0–255
    // scale). Distance wraps round the circle, e.g. ink 350 and accent 10 give a turn of 340, so
    // min(340, 20) = 20 passes.
    if (accent.hslSaturation() > 40 && QColor(ink).hslSaturation() > 40) {
        const int turn = std::abs(QColor(ink).hslHue() - accent.hslHue());
        EXPECT_LE(std::min(turn, 360 - turn), 20) << "accent hue " << accent.hslHue() << ", drawn " << QColor(ink).hslHue();
    }
    const double ring = ringContrast(invitation);
    EXPECT_GE(ring, 3.0);
}

INSTANTIATE_TEST_SUITE_P(BothAppearances, Contrast, ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const ::testing::TestParamInfo<ColorScheme>& info) {
                             // Names the instances light and dark.
                             return info.param == ColorScheme::light ? "light" : "dark";
                         });
