/*
 * Shows the tap-and-hold preview hint as an inset, centred Markdown label coloured with a scheme's
 * secondary label colour instead of being faded. setColorScheme recolours it, and the constructor
 * starts it on the light scheme.
 */
#include "VivraAppUi/pages/HintHolder.h"

#include "VivraAppUi/controls/TextStyle.h"
#include "VivraAppUi/window/Material.h"

#include <QLabel>
#include <QVBoxLayout>

HintHolder::HintHolder(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kHorizontalInset, 12, kHorizontalInset, 12);
    layout->setSpacing(12);
    m_label->setTextFormat(Qt::MarkdownText);
    m_label->setText(tr("To preview the transition effect, you can **tap and hold** the background."));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFont(TextStyle::font(TextStyle::Role::footnote, QFont::Normal));
    layout->addWidget(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Not faded: half the accent on the frosted card is too faint to read.
    setColorScheme(ViewModel::ColorScheme::light);
}

// Only the label's WindowText role is set; every other role stays as inherited from the parent.
void HintHolder::setColorScheme(ViewModel::ColorScheme scheme)
{
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Material::secondaryLabel(scheme));
    m_label->setPalette(palette);
}
