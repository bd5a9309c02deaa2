/*
 * Records which regions the card and its neighbours repaint while the gradient preview behind the
 * panel draws frames. PaintRecorder observes paint events through an event filter. The Card
 * fixture extends UiFixture, waits for the preview widget, and works out the card's four corner
 * squares. A plain preview frame should repaint only those corners, a new backdrop should repaint
 * inside the card, and a panel faded by a held press should let the preview repaint under the
 * whole card.
 */
#include "UiFixture.h"

#include "VivraAppUi/panel/PanelCard.h"
#include "VivraAppUi/panel/PanelMetrics.h"
#include "VivraAppUi/panel/PanelRootPage.h"
#include "VivraAppUi/panel/PresetPicker.h"
#include "VivraAppUi/window/BackdropSource.h"
#include "VivraAppUi/window/BackgroundView.h"
#include "VivraAppUi/window/BackgroundWrapper.h"

#include "Glowmesh/AnimatedMulticolorGradientView.h"
#include "Glowmesh/VivraView.h"

#include <QPaintEvent>

#include <cmath>

namespace {

// What a widget was asked to paint.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        // Returning false lets the paint event reach the widget, so recording never suppresses
        // drawing.
        return false;
    }
};

class Card : public UiFixture {
protected:
    void openWithPreview()
    {
        open();
        // The gradient's view comes with the renderer, after the window is shown.
        ASSERT_TRUE(QTest::qWaitFor([this] { return preview() != nullptr; }));
    }
    QWidget* preview() const
    {
        VivraView* gradient = window->backgroundView()->gradient();
        return gradient ? gradient->gradientView() : nullptr;
    }
    PanelCard* card() const { return panel()->card(); }

    // The squares at the card's corners, where the preview shows past the rounding.
    QRegion corners() const
    {
        // Rounded up, so a fractional radius is still fully covered. A radius of 12.5, for
        // example, would give 13-pixel squares.
        const int r = int(std::ceil(kPanelCardCornerRadius));
        const QRect c = card()->rect();
        return QRegion(0, 0, r, r) + QRegion(c.width() - r, 0, r, r) + QRegion(0, c.height() - r, r, r)
            + QRegion(c.width() - r, c.height() - r, r, r);
    }

    void previewFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            preview()->repaint();
    }
};

} // namespace

TEST_F(Card, APreviewFrameRepaintsOnlyTheCardsCorners)
{
    openWithPreview();
    PaintRecorder cardPaints(card());
    PaintRecorder rowPaints(panel()->rootPage()->lockPicker());
    previewFrames(3);
    EXPECT_EQ(rowPaints.paints, 0);
    EXPECT_GT(cardPaints.paints, 0) << "the corners follow the preview";
    // Subtracting the corners leaves an empty region only if every painted pixel lay inside a
    // corner.
    EXPECT_EQ(cardPaints.painted - corners(), QRegion());
}

TEST_F(Card, ANewBackdropRepaintsTheCardsInside)
{
    openWithPreview();
    previewFrames(1);
    PaintRecorder rowPaints(panel()->rootPage()->lockPicker());
    BackdropSource::shared().refresh();
    QCoreApplication::processEvents();
    window->repaint();
    EXPECT_GT(rowPaints.paints, 0);
}

TEST_F(Card, WhileThePanelIsBlendedThePreviewRepaintsUnderTheWholeCard)
{
    openWithPreview();
    // Both origins are mapped into window coordinates and subtracted, which gives the card's
    // position in the preview's own coordinates.
    const QPoint cardOrigin = card()->mapTo(window.get(), QPoint(0, 0)) - preview()->mapTo(window.get(), QPoint(0, 0));
    const QRect cardInPreview(cardOrigin, card()->size());
    {
        PaintRecorder previewPaints(preview());
        previewFrames(1);
        // With the panel opaque, the preview paints under the card only at the corners.
        EXPECT_EQ(previewPaints.painted.intersected(cardInPreview), corners().translated(cardInPreview.topLeft()));
    }
    // Holding the background fades the panel out through its opacity.
    QTest::mousePress(window->backgroundWrapper(), Qt::LeftButton, {}, QPoint(20, 20));
    // If the panel were still fully opaque, the whole-card check below would test nothing.
    ASSERT_LT(panel()->panelStackOpacity(), 1.0);
    PaintRecorder previewPaints(preview());
    previewFrames(1);
    EXPECT_EQ(previewPaints.painted.intersected(cardInPreview), QRegion(cardInPreview));
    QTest::mouseRelease(window->backgroundWrapper(), Qt::LeftButton, {}, QPoint(20, 20));
}
