/*
 * Fills the user-defined presets section while it has no presets. It shows a dashed question-mark
 * symbol, a notice, and an invitation button whose Markdown label opens a palette website when
 * clicked. The symbol and notice are faded; the invitation keeps full opacity and takes a
 * secondary accent. That accent comes from the inherited button-text colour and the current colour
 * scheme. refreshColors recomputes it and redraws the symbol whenever the scheme or the palette
 * changes.
 */
#include "VivraAppUi/pages/EmptyHolder.h"

#include "VivraAppUi/controls/FocusRing.h"
#include "VivraAppUi/controls/SystemImage.h"
#include "VivraAppUi/controls/TextStyle.h"
#include "VivraAppUi/window/Material.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The symbol and the notice stand back behind the invitation.
constexpr double kFaintOpacity = 0.5;

// A button whose label is Markdown, drawn like plain text.
class MarkdownButton : public QPushButton {
public:
    // The label fills the button and lets mouse events pass through, so presses reach the button
    // itself.
    explicit MarkdownButton(const QString& markdown, QWidget* parent)
        : QPushButton(parent)
        , m_label(new QLabel(this))
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        m_label->setTextFormat(Qt::MarkdownText);
        m_label->setText(markdown);
        m_label->setWordWrap(true);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_label);
        setAccessibleName(QTextDocument(m_label->text()).toPlainText());
        FocusRing::track();
    }

    // Size and height-for-width come from the label, so the button wraps and grows exactly as its
    // label does.
    QSize sizeHint() const override { return m_label->sizeHint(); }
    QSize minimumSizeHint() const override { return m_label->minimumSizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_label->heightForWidth(width); }

    void setLabelFont(const QFont& font) { m_label->setFont(font); }

protected:
    // No bevel and no style sheet: a sheet would give the label its own colours instead of the
    // page's accent, which reaches it as the button-text role.
    void paintEvent(QPaintEvent*) override
    {
        // Only the focus ring is painted; the label draws the text, and no frame is ever drawn.
        if (FocusRing::isShown(this)) {
            QPainter painter(this);
            FocusRing::paint(painter, QRectF(rect()));
        }
    }

private:
    QLabel* m_label;
};

} // namespace

QUrl EmptyHolder::paletteSiteUrl()
{
    return QUrl(QStringLiteral("https://colorhunt.co"));
}

EmptyHolder::EmptyHolder(QWidget* parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this))
    , m_notice(new QLabel(tr("There is no user-defined preset yet."), this))
    , m_invite(new MarkdownButton(tr("Share any palette from **Color Hunt** to **Huecatch** to add it here."), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(12);
    m_symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_symbol);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    const QFont font = TextStyle::font(TextStyle::Role::footnote, QFont::Normal);
    m_notice->setFont(font);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    // The cast holds because m_invite is constructed as a MarkdownButton in the initialiser list.
    static_cast<MarkdownButton*>(m_invite)->setLabelFont(font);
    texts->addWidget(m_notice);
    texts->addWidget(m_invite);
    layout->addLayout(texts);
    connect(m_invite, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(paletteSiteUrl()); });

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Each faint widget gets its own effect, owned by that widget, since one opacity effect
    // applies to one widget.
    for (QWidget* faint : {static_cast<QWidget*>(m_symbol), static_cast<QWidget*>(m_notice)}) {
        auto* fade = new QGraphicsOpacityEffect(faint);
        fade->setOpacity(kFaintOpacity);
        faint->setGraphicsEffect(fade);
    }
    // Called once here so that colours are set before any palette or scheme change arrives.
    refreshColors();
}

void EmptyHolder::setColorScheme(ViewModel::ColorScheme scheme)
{
    // An unchanged scheme returns early, so the symbol pixmap is not rebuilt needlessly.
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    refreshColors();
}

void EmptyHolder::changeEvent(QEvent* event)
{
    // The base handler runs first so that palette() already reflects the new colours.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshColors();
}

void EmptyHolder::refreshColors()
{
    // Starts from this widget's button-text colour, which is the accent when PresetPanelView has
    // tinted its palette.
    const QColor invitation = Material::secondaryAccent(palette().color(QPalette::ButtonText), m_scheme);
    QPalette readable = m_invite->palette();
    // Both roles in the active and inactive groups, so the label reading WindowText matches the
    // button and keeps its colour when the window loses focus.
    for (auto role : {QPalette::WindowText, QPalette::ButtonText}) {
        for (auto group : {QPalette::Active, QPalette::Inactive})
            readable.setColor(group, role, invitation);
    }
    m_invite->setPalette(readable);
    // The symbol is redrawn at title size and the current device pixel ratio, in this widget's
    // text colour.
    m_symbol->setPixmap(SystemImage::pixmap(QStringLiteral("questionmark.app.dashed"), palette().color(QPalette::WindowText),
                                            TextStyle::pixelSize(TextStyle::Role::title), devicePixelRatioF()));
}
