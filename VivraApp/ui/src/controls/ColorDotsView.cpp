/*
 * Lays out one colour dot per colour in a horizontal row with no margins, passing mouse input
 * through. setColors replaces every dot when the list changes. dots() returns the dot widgets in
 * layout order.
 */
#include "VivraAppUi/controls/ColorDotsView.h"

#include "VivraAppUi/controls/ColorDotView.h"

#include <QHBoxLayout>

namespace {

const platform::PlatformColor kStroke = platform::PlatformColor::fromRgb(0, 0, 0, 0.1);

} // namespace

ColorDotsView::ColorDotsView(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kSpacing);
    // The dots read in list order from the left, also in a right-to-left interface.
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColorDotsView::setColors(const std::vector<platform::PlatformColor>& colors)
{
    // The count check also catches a row whose dots were removed while the list stayed equal.
    if (colors == m_colors && m_layout->count() == int(colors.size()))
        return;
    m_colors = colors;
    // Each item is taken out, then its widget and the item are deleted; the loop ends when takeAt
    // returns null.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const platform::PlatformColor& color : m_colors)
        m_layout->addWidget(new ColorDotView(color, kStroke, this));
    // The size hint changes with the number of dots.
    updateGeometry();
}

std::vector<ColorDotView*> ColorDotsView::dots() const
{
    std::vector<ColorDotView*> result;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto* dot = qobject_cast<ColorDotView*>(m_layout->itemAt(i)->widget()))
            result.push_back(dot);
    }
    return result;
}
