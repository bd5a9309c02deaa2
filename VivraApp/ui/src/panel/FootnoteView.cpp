/*
 * Paints the app's name and version in caption type, right-aligned in a centred frame, each line
 * blending between a frosted look and the home screen's accent colour. Two springs carry that
 * state: one the accent colour itself, the other how much of it shows, aiming at 1 when the view
 * model judges the home colours a light accent. setViewModel reconnects to the home colour signal
 * and retargets both springs through followColors, and every spring tick repaints.
 */
#include "VivraAppUi/panel/FootnoteView.h"

#include "VivraAppUi/window/AccentOrFrosted.h"
#include "VivraAppUi/window/AppVersion.h"
#include "VivraAppUi/animation/SpringColor.h"
#include "VivraAppUi/animation/SpringValue.h"
#include "VivraAppUi/controls/TextStyle.h"

#include <QPainter>

FootnoteView::FootnoteView(ViewModel* vm, QWidget* parent)
    : QWidget(parent)
    , m_accentMix(new SpringValue(0, this))
    , m_accent(new SpringColor(QColor(), this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(TextStyle::font(TextStyle::Role::caption));
    connect(m_accentMix, &SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_accent, &SpringColor::valueChanged, this, qOverload<>(&QWidget::update));
    setViewModel(vm);
    m_accentMix->setTarget(isAccentShown() ? 1 : 0, false);
    setAccessibleName(makeFootnoteLines().join(u'\n'));
}

void FootnoteView::setViewModel(ViewModel* vm)
{
    // Drops the old model's connections first, so a replaced model no longer drives the colours.
    for (const auto& connection : std::as_const(m_vmConnections))
        disconnect(connection);
    m_vmConnections.clear();
    m_vm = vm;
    if (vm)
        m_vmConnections << connect(vm, &ViewModel::homeDisplayColorsChanged, this, &FootnoteView::followColors);
    followColors();
    update();
}

void FootnoteView::followColors()
{
    m_accentMix->setTarget(isAccentShown() ? 1 : 0);
    if (m_vm)
        m_accent->setTarget(m_vm->homeAccentColor().toQColor());
}

QColor FootnoteView::accentColor() const
{
    return m_accent->value();
}

QStringList FootnoteView::makeFootnoteLines()
{
    return {QStringLiteral("Aurivane ") + appVersion()};
}

bool FootnoteView::isAccentShown() const
{
    // Always the home-screen colours, also while the lock-screen list is open.
    return m_vm && m_vm->isLightAccent(m_vm->homeDisplayColors());
}

void FootnoteView::setContentOpacity(double opacity)
{
    if (opacity == m_contentOpacity)
        return;
    m_contentOpacity = opacity;
    update();
}

QSize FootnoteView::sizeHint() const
{
    const int lines = int(makeFootnoteLines().size());
    return QSize(kWidth, lines * fontMetrics().height() + (lines - 1) * kLineSpacing + 4);
}

void FootnoteView::paintEvent(QPaintEvent*)
{
    // Nothing is drawn without a model or while the content is as good as faded out.
    if (!m_vm || m_contentOpacity <= 0.001)
        return;
    QPainter painter(this);
    const QColor accent = m_accent->value();
    // The frame is at most kWidth wide and keeps kEdgeMargin free on each side; with a width of
    // 300, a margin of 10 and a kWidth of 200, frameWidth is 200 and left is 50.
    const int frameWidth = std::max(0, std::min(width() - 2 * kEdgeMargin, kWidth));
    const int left = (width() - frameWidth) / 2;
    int y = 1;
    for (const QString& line : makeFootnoteLines()) {
        const QPixmap mask = AccentOrFrosted::textMask(line, font(), 0, Qt::AlignRight | Qt::AlignTop, devicePixelRatioF());
        // The mask's pixel width divided by its device pixel ratio gives its logical width, so
        // each line ends flush with the frame's right edge.
        const int w = int(mask.width() / mask.devicePixelRatio());
        AccentOrFrosted::paint(painter, mask, QPointF(left + frameWidth - w, y), accent, m_accentMix->value(), m_contentOpacity);
        y += fontMetrics().height() + kLineSpacing;
    }
}
