#include "pages/RenamePresetDialog_p.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kDestructiveColor(255, 59, 48);

} // namespace

RenamePresetDialog::RenamePresetDialog(QWidget* parent)
    : QDialog(parent)
    , m_message(new QLabel(tr("Enter a new name for the preset."), this))
    , m_field(new QLineEdit(this))
    , m_error(new QLabel(this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
    , m_rename(new QPushButton(tr("Rename"), this))
{
    setWindowTitle(tr("Rename Preset"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Rename Preset"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    m_field->setPlaceholderText(tr("Preset Name"));
    m_field->setClearButtonEnabled(true);
    layout->addWidget(m_field);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, kDestructiveColor);
    m_error->setPalette(errorPalette);
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(m_rename, QDialogButtonBox::ActionRole);
    // Red only while it can be pressed; disabled, it takes the style's own disabled text.
    QPalette destructive = m_rename->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        destructive.setColor(group, QPalette::ButtonText, kDestructiveColor);
    m_rename->setPalette(destructive);
    m_rename->setDefault(true);
    layout->addWidget(buttons);

    // As wide as its title (in the window's title bar too) and a name of some length need; the
    // wrapped message alone would make it narrow enough to cut the title.
    m_field->setMinimumWidth(m_field->fontMetrics().averageCharWidth() * kFieldCharacters);
    const QMargins margins = layout->contentsMargins();
    const int contentWidth = std::max(m_field->minimumWidth(), buttons->sizeHint().width()) + margins.left() + margins.right();
    setMinimumWidth(std::max(QFontMetrics(bold).horizontalAdvance(windowTitle()) + kTitleBarRoom, contentWidth));
    adjustSize();

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_rename, &QPushButton::clicked, this, [this] {
        if (!m_field->text().isEmpty())
            emit renameRequested(m_field->text());
    });
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_error->hide();
        refresh();
    });
    refresh();
}

QString RenamePresetDialog::text() const
{
    return m_field->text();
}

void RenamePresetDialog::setText(const QString& text)
{
    m_field->setText(text);
    m_field->selectAll();
    m_error->hide();
    refresh();
}

void RenamePresetDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is shown again and again; Qt would give the focus back to the button that
    // closed it last time, where typing goes nowhere and Return presses that button.
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
}

void RenamePresetDialog::showError(const QString& message)
{
    m_error->setText(message);
    m_error->show();
}

QString RenamePresetDialog::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void RenamePresetDialog::refresh()
{
    m_rename->setEnabled(!m_field->text().isEmpty());
}
