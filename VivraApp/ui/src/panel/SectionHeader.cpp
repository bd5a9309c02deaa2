/*
 * Builds a centred header row with the title label between two sparkle images, and stretches on
 * both sides that keep the three in the middle. The sparkles are drawn in the palette's text
 * colour at reduced alpha. They are redrawn whenever the palette changes, so they follow the
 * appearance without the owner calling anything.
 */
#include "VivraAppUi/panel/SectionHeader.h"

#include "VivraAppUi/controls/SystemImage.h"
#include "VivraAppUi/controls/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Multiplies the text colour's alpha rather than replacing it: text at alpha 0.8 gives sparkles at
// 0.4.
constexpr double kSparkleOpacity = 0.5;

} // namespace

SectionHeader::SectionHeader(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_leadingSparkle(new QLabel(this))
    , m_title(new QLabel(title, this))
    , m_trailingSparkle(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(m_leadingSparkle);
    layout->addWidget(m_title);
    layout->addWidget(m_trailingSparkle);
    layout->addStretch(1);
    // Plain text, so a title containing markup characters is shown literally.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TextStyle::font(TextStyle::Role::footnote, QFont::Medium));
    // Initial draw; every later redraw comes from changeEvent on a palette change.
    refresh();
}

QString SectionHeader::title() const
{
    return m_title->text();
}

void SectionHeader::changeEvent(QEvent* event)
{
    // The base handler runs first, so the widget's palette is current before the pixmap is rebuilt
    // from it.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void SectionHeader::refresh()
{
    QColor color = palette().color(QPalette::WindowText);
    color.setAlphaF(color.alphaF() * kSparkleOpacity);
    // The sparkles are sized to the footnote text size, the same role as the title's font.
    const int size = TextStyle::pixelSize(TextStyle::Role::footnote);
    // One pixmap is shared by both labels, rendered at the widget's device pixel ratio.
    const QPixmap sparkle = SystemImage::pixmap(QStringLiteral("sparkle"), color, size, devicePixelRatioF());
    m_leadingSparkle->setPixmap(sparkle);
    m_trailingSparkle->setPixmap(sparkle);
}
