/*
 * Lays out the panel's bottom row of More, Back and Respring buttons from two fractions given to
 * setState: rootness, and how far Respring is shown. relayout slides More in from the right and
 * Back out to the left as rootness rises, fading each by the same fraction, and narrows Back to
 * leave Respring the right half as it appears. paintEvent draws the separator line at the boundary
 * between Back and Respring.
 */
#include "VivraAppUi/panel/PanelBottomBar.h"

#include "VivraAppUi/window/Material.h"
#include "VivraAppUi/panel/PanelButton.h"

#include <QPainter>

namespace {

// Below this opacity a button is hidden outright, so it takes no clicks or focus.
constexpr double kHidden = 0.001;
// How far of the bar's width a button travels while it fades in or out.
constexpr double kMoveFraction = 0.5;

} // namespace

PanelBottomBar::PanelBottomBar(QWidget* parent)
    : QWidget(parent)
    , m_more(new PanelButton(tr("More"), QStringLiteral("chevron.forward.circle"), PanelButton::SymbolPlacement::trailing, this))
    , m_back(new PanelButton(tr("Back"), QStringLiteral("chevron.backward.circle"), PanelButton::SymbolPlacement::leading, this))
    , m_respring(new PanelButton(tr("Respring"), QStringLiteral("arrow.clockwise"), PanelButton::SymbolPlacement::leading, this))
{
    m_more->setToolTip(tr("Settings"));
    m_back->setToolTip(tr("Back to the screens"));
    m_respring->setToolTip(tr("Restart the home screen to apply the display mode"));
    relayout();
}

QSize PanelBottomBar::sizeHint() const
{
    return QSize(328, m_more->sizeHint().height());
}

void PanelBottomBar::setState(double rootness, double respring)
{
    m_rootness = rootness;
    m_respringShown = respring;
    relayout();
    update();
}

void PanelBottomBar::setColors(const QColor& more, const QColor& back, const QColor& respring)
{
    m_more->setColor(more);
    m_back->setColor(back);
    m_respring->setColor(respring);
}

void PanelBottomBar::setColorScheme(ViewModel::ColorScheme scheme)
{
    m_scheme = scheme;
    update();
}

void PanelBottomBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PanelBottomBar::relayout()
{
    const double w = width();
    const int h = height();
    // With Respring fully shown Back takes half the width: at w = 328, backWidth is 164 and
    // Respring spans 164 to 328.
    const double backWidth = w * (1 - m_respringShown / 2);
    // At rootness 0.5, More starts a quarter of the width to the right and Back a quarter to the
    // left.
    m_more->setGeometry(QRect(qRound((1 - m_rootness) * w * kMoveFraction), 0, qRound(w), h));
    m_more->setContentOpacity(m_rootness);
    m_more->setVisible(m_rootness > kHidden);
    m_back->setGeometry(QRect(qRound(-m_rootness * w * kMoveFraction), 0, qRound(backWidth), h));
    m_back->setContentOpacity(1 - m_rootness);
    m_back->setVisible(1 - m_rootness > kHidden);
    m_respring->setGeometry(QRect(qRound(backWidth), 0, qRound(w / 2), h));
    m_respring->setContentOpacity(m_respringShown);
    m_respring->setVisible(m_respringShown > kHidden);
}

void PanelBottomBar::paintEvent(QPaintEvent*)
{
    if (m_respringShown <= kHidden)
        return;
    // The line between Back and Respring.
    QPainter painter(this);
    painter.setOpacity(m_respringShown);
    const int x = qRound(width() * (1 - m_respringShown / 2));
    painter.fillRect(QRect(x, 8, 1, height() - 16), Material::separator(m_scheme));
}
