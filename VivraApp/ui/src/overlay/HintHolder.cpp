/*
 * Shows the tap-and-hold preview hint as a centred, word-wrapped Markdown label in footnote type,
 * and fades the whole widget to half opacity through a graphics effect.
 */
#include "VivraAppUi/overlay/HintHolder.h"

#include "VivraAppUi/controls/TextStyle.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

HintHolder::HintHolder(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(12);
    m_label->setTextFormat(Qt::MarkdownText);
    m_label->setText(tr("To preview the transition effect, you can **tap and hold** the background."));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFont(TextStyle::font(TextStyle::Role::footnote, QFont::Normal));
    layout->addWidget(m_label);
    // The widget expands horizontally so the wrapped text can use the full width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(0.5);
    setGraphicsEffect(fade);
}
