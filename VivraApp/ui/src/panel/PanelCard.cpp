/*
 * Paints a rounded card of the window's material from one cached pixmap, and covers all but its
 * four corners with two opaque child bands that draw the same pixmap at their own offset.
 * material() rebuilds the pixmap lazily when its key (size, pixel ratio, position in the window,
 * backdrop alpha) changes or when a new blurred backdrop, colour scheme or divider position
 * invalidates it. While any ancestor has an enabled graphics effect, the bands are hidden and the
 * card paints the whole pixmap itself.
 */
#include "VivraAppUi/panel/PanelCard.h"

#include "VivraAppUi/window/BackdropSource.h"
#include "VivraAppUi/window/Material.h"
#include "VivraAppUi/panel/PanelMetrics.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// An opaque piece of the card's inside: shows the card's material where it lies, and is the
// reason the preview's frames leave that piece alone.
class MaterialBand : public QWidget {
public:
    explicit MaterialBand(PanelCard* card)
        : QWidget(card)
        , m_card(card)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Drawing at minus its own position lines the pixmap up with the card, so a band at (0,
        // 11) shows the pixmap's rows from 11 down.
        painter.drawPixmap(QPointF(-pos()), m_card->material());
    }

private:
    PanelCard* m_card;
};

int cornerInset()
{
    // Rounded up so the bands stay clear of the curved corners: a radius of 10.5 gives an inset of
    // 11.
    return int(std::ceil(kPanelCardCornerRadius));
}

} // namespace

PanelCard::PanelCard(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_bands = {new MaterialBand(this), new MaterialBand(this)};
    for (QWidget* band : m_bands)
        band->lower(); // under the pages and the bar
    connect(&BackdropSource::shared(), &BackdropSource::blurredImageChanged, this, &PanelCard::invalidateMaterial);
}

void PanelCard::setColorScheme(ViewModel::ColorScheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    invalidateMaterial();
}

void PanelCard::setDividerY(int y)
{
    if (y == m_dividerY)
        return;
    m_dividerY = y;
    invalidateMaterial();
}

PanelCard::MaterialKey PanelCard::currentMaterialKey() const
{
    const MulticolorGradientView* source = BackdropSource::shared().source();
    // The position in the window is part of the key, so moving the card rebuilds the material.
    // With no backdrop source, the alpha is -1.
    return {size(), devicePixelRatioF(), mapTo(window(), QPoint(0, 0)), source ? source->alpha() : -1};
}

void PanelCard::invalidateMaterial()
{
    m_materialValid = false;
    update();
    // An update of the card leaves its opaque children out.
    for (QWidget* band : std::as_const(m_bands))
        band->update();
}

const QPixmap& PanelCard::material()
{
    const MaterialKey key = currentMaterialKey();
    if (m_materialValid && key == m_materialKey)
        return m_material;
    m_materialKey = key;
    // Marked valid before painting, so a null pixmap from an empty size is not built again until
    // the key changes.
    m_materialValid = true;
    m_material = QPixmap(size() * key.ratio);
    m_material.setDevicePixelRatio(key.ratio);
    // The transparent fill leaves the area outside the rounded shape see-through in the corners.
    m_material.fill(Qt::transparent);
    if (m_material.isNull())
        return m_material;
    QPainter painter(&m_material);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kPanelCardCornerRadius, kPanelCardCornerRadius);
    Material::paintRegular(painter, this, shape, m_scheme);
    if (m_dividerY >= 0)
        painter.fillRect(QRect(0, m_dividerY, width(), 1), Material::separator(m_scheme));
    return m_material;
}

void PanelCard::paintEvent(QPaintEvent*)
{
    // Where the bands are shown, Qt leaves only the corners to this paint.
    QPainter painter(this);
    painter.drawPixmap(QPointF(0, 0), material());
}

void PanelCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int inset = cornerInset();
    // Band 0 spans the width between the top and bottom insets, band 1 the height between the side
    // insets. For a 300×200 card with inset 11 they are (0, 11, 300, 178) and (11, 0, 278, 200),
    // leaving 11×11 corners to the card.
    m_bands[0]->setGeometry(0, inset, width(), std::max(0, height() - 2 * inset));
    m_bands[1]->setGeometry(inset, 0, std::max(0, width() - 2 * inset), height());
}

bool PanelCard::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        watchBlendingAncestors();
    return QWidget::event(event);
}

void PanelCard::watchBlendingAncestors()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_effectConnections))
        disconnect(connection);
    m_effectConnections.clear();
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (QGraphicsEffect* effect = ancestor->graphicsEffect())
            m_effectConnections << connect(effect, &QGraphicsEffect::enabledChanged, this, &PanelCard::syncBands);
    }
    syncBands();
}

void PanelCard::syncBands()
{
    // The first enabled effect found on any ancestor hides both bands.
    bool blended = false;
    for (QWidget* ancestor = parentWidget(); ancestor && !blended; ancestor = ancestor->parentWidget())
        blended = ancestor->graphicsEffect() && ancestor->graphicsEffect()->isEnabled();
    for (QWidget* band : std::as_const(m_bands))
        band->setVisible(!blended);
}

void PanelCard::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from reaching the widgets under the card.
    event->accept();
}
