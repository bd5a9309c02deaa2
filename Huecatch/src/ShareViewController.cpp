/*
 * A dialog where the person names a preset, previews the colours taken from the shared attachment
 * and posts them as a create-preset link. Colours are loaded by loadColors on a background queue
 * and handed back on the main thread. Each preview is tagged with a generation so that only the
 * newest is shown; a post reloads with the name as typed, then builds and checks the link and
 * hands it to the opener. m_posting and m_finished stop a second post, a late replacement or a
 * cancel after the end. The stored count of colours cuts and orders the cached colours for both
 * display and posting.
 */
#include "Huecatch/ShareViewController.h"

#include "Huecatch/ColorPaletteView.h"
#include "Huecatch/CreatePresetLink.h"

#include "platform/MainQueue.h"

#include "shared/ColorMaths.h"
#include "shared/CreatePresetAnswer.h"
#include "shared/OpenURLLimit.h"
#include "shared/PresetText.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Huecatch {

namespace {

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A configuration row: title on the left, value on the right, the whole row one button.
QPushButton* configurationRow(QWidget* parent, const QString& title, QLabel*& valueLabel)
{
    // A flat button makes the whole width of the row clickable; the layout's side margins keep the
    // labels off its edges.
    auto* row = new QPushButton(parent);
    row->setFlat(true);
    row->setMinimumHeight(36);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    auto* titleLabel = new QLabel(title, row);
    valueLabel = new QLabel(row);
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The value label takes the disabled text colour while staying enabled, so it reads as
    // secondary to the title.
    QPalette dimmed = valueLabel->palette();
    dimmed.setColor(QPalette::WindowText, dimmed.color(QPalette::Disabled, QPalette::WindowText));
    valueLabel->setPalette(dimmed);
    for (QLabel* label : {titleLabel, valueLabel})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(titleLabel);
    layout->addStretch();
    layout->addWidget(valueLabel);
    return row;
}

} // namespace

ShareViewController::ShareViewController(std::vector<ShareAttachment> attachments, UrlOpener opener, QWidget* parent)
    : QDialog(parent)
    , m_attachments(std::move(attachments))
    , m_opener(std::move(opener))
    , m_loadQueue("huecatch.colors")
{
    setWindowTitle(tr("New Preset"));
    setAcceptDrops(true);

    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_postButton = new QPushButton(tr("Post"), this);
    m_postButton->setDefault(true);
    auto* title = new QLabel(tr("New Preset"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_cancelButton);
    bar->addWidget(title, 1);
    bar->addWidget(m_postButton);

    m_nameField = new QLineEdit(this);
    m_nameField->setPlaceholderText(tr("Preset Name"));
    // Drops go to the dialog as attachments instead of landing as text in the field.
    m_nameField->setAcceptDrops(false);
    // The filter lets a paste inside the field share an image or a link instead of typing it.
    m_nameField->installEventFilter(this);
    m_paletteView = new ColorPaletteView(this);
    // Fixed at its size hint, so the stripes do not stretch with the dialog.
    m_paletteView->setFixedSize(m_paletteView->sizeHint());
    auto* body = new QHBoxLayout;
    body->addWidget(m_nameField, 1, Qt::AlignTop);
    body->addWidget(m_paletteView, 0, Qt::AlignTop);

    m_numberOfColorsRow = configurationRow(this, tr("Max. Number of Colors"), m_numberOfColorsValue);
    // The second row has no title and is disabled; its value label is not kept.
    QLabel* unusedValue = nullptr;
    QPushButton* emptyRow = configurationRow(this, QString(), unusedValue);
    emptyRow->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(separator(this));
    layout->addLayout(body);
    layout->addWidget(separator(this));
    layout->addWidget(m_numberOfColorsRow);
    layout->addWidget(emptyRow);
    resize(420, sizeHint().height());

    connect(m_cancelButton, &QPushButton::clicked, this, &ShareViewController::reject);
    connect(m_postButton, &QPushButton::clicked, this, &ShareViewController::didSelectPost);
    connect(m_nameField, &QLineEdit::textChanged, this, &ShareViewController::updatePostButton);
    connect(m_numberOfColorsRow, &QPushButton::clicked, this,
            [this] { setNumberOfColors(numberOfColors() == 4 ? 8 : 4); });

    reloadConfigurationItems();
    updatePostButton();
    // Typing names the preset at once; the first button in the chain would be Cancel.
    m_nameField->setFocus();
    // Loading starts only once the widgets exist, because the load reads the name field and its
    // result paints the palette view.
    loadPreview();
}

ShareViewController::~ShareViewController() = default;

std::vector<ShareViewController::ConfigurationItem> ShareViewController::configurationItems() const
{
    // The first item's value is the text reloadConfigurationItems shows; the second item matches
    // the empty, disabled row.
    return {{tr("Max. Number of Colors"), QString::number(numberOfColors()), true}, {QString(), QString(), false}};
}

bool ShareViewController::isContentValid() const
{
    // Only an empty name blocks posting; a name of spaces alone passes here.
    return !m_nameField->text().isEmpty();
}

qint64 ShareViewController::numberOfColors() const
{
    return m_settings.numberOfColors();
}

void ShareViewController::setNumberOfColors(qint64 count)
{
    // Changing the count reslices the cached colours at once, without loading again.
    m_settings.setNumberOfColors(count);
    showPalette();
    reloadConfigurationItems();
}

void ShareViewController::replaceAttachment(const ShareAttachment& attachment)
{
    // Once posting has begun the attachment is fixed, since the post's load has already taken its
    // copy.
    if (m_posting)
        return;
    // Only the first attachment is ever read, so a new one replaces it instead of being added.
    if (m_attachments.empty())
        m_attachments.push_back(attachment);
    else
        m_attachments.front() = attachment;
    loadPreview();
}

void ShareViewController::loadPreview()
{
    startLoad(false);
}

void ShareViewController::didSelectPost()
{
    if (m_posting || m_finished || !isContentValid())
        return;
    m_posting = true;
    m_postButton->setEnabled(false);
    m_nameField->setReadOnly(true);
    startLoad(true);
}

void ShareViewController::startLoad(bool forPost)
{
    // A post passes generation 0 and leaves the counter alone. Each preview increments it, so if
    // previews 1, 2 and 3 are started, only the one tagged 3 is shown, in whatever order their
    // loads finish.
    const quint64 generation = forPost ? 0 : ++m_previewGeneration;
    // The block holds the sheet weakly: a sheet that is gone by the time the colours arrive drops
    // them. The pointer is only looked at on the main thread, where the sheet dies.
    m_loadQueue.async([attachments = m_attachments, composeText = std::optional<QString>(m_nameField->text()),
                       self = QPointer<ShareViewController>(this), forPost, generation]() mutable {
        LoadedColors loaded;
        {
            // The inputs share data with the sheet's own copies: let go of them here, before the
            // hand-back, not whenever this block happens to be destroyed.
            const std::vector<ShareAttachment> inputs = std::move(attachments);
            const std::optional<QString> text = std::move(composeText);
            loaded = loadColors(inputs, text);
        }
        // Back on the main thread the sheet may be gone, and for a preview a newer load may have
        // started.
        platform::mainAsync([self = std::move(self), loaded = std::move(loaded), forPost, generation] {
            if (!self)
                return;
            if (forPost)
                self->postCompletion(loaded);
            else if (generation == self->m_previewGeneration)
                self->previewCompletion(loaded);
        });
    });
}

void ShareViewController::previewCompletion(const LoadedColors& loaded)
{
    // A failure only clears the preview: its reason reaches the person when the request ends.
    m_cachedColors = loaded.colors;
    showPalette();
    emit previewLoaded();
}

void ShareViewController::postCompletion(const LoadedColors& loaded)
{
    if (loaded.failure) {
        cancelRequest(loaded.failure->text());
        return;
    }
    // Nothing to post would leave the request open for ever; end it with a reason instead.
    if (!loaded.name || loaded.colors.empty()) {
        cancelRequest(tr("No colors to post."));
        return;
    }
    // The request lets the settings application say whether it saved the preset.
    const QString text = createPresetLinkText(*loaded.name, shownColors(loaded.colors), CreatePresetAnswer::newRequest());
    const QUrl link(text, QUrl::StrictMode);
    if (!link.isValid()) {
        cancelRequest(localizedDescription(SaveError::invalidURL));
        return;
    }
    // The name and the finished link are checked before anything is handed on, so a refusal still
    // ends the request with its reason.
    if (const auto refusal = refusalOf(m_nameField->text(), link)) {
        cancelRequest(*refusal);
        return;
    }
    // Marked finished before hiding, so a cancel or a second post in the meantime does nothing.
    m_finished = true;
    // The sheet is done; the opener may take a while to say how it went.
    hide();
    // The completion holds the sheet weakly because the opener may call it after the sheet is
    // gone. An empty failure accepts the dialog, and any text rejects it.
    const OpenCompletion completion = [self = QPointer<ShareViewController>(this), link](const QString& failure) {
        if (!self)
            return;
        emit self->requestCompleted(link, failure);
        self->done(failure.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
    };
    // Without an opener the request still ends, through the same completion, with a failure.
    if (m_opener)
        m_opener(link, completion);
    else
        completion(tr("Could not open the preset link: nothing opens links here."));
}

std::optional<QString> ShareViewController::refusalOf(const QString& name, const QUrl& link) const
{
    if (const auto why = unstorablePresetText(name))
        return tr("The name cannot be kept in a preset: it holds %1.").arg(*why);
    // The length of the whole link is compared with kMaxOpenURLLength, so either a long name or
    // many colours can push it over.
    const qsizetype length = openURLLength(link);
    if (length > kMaxOpenURLLength)
        return tr("The preset link would be %1 characters long; Vivra opens links of at most %2. "
                  "Choose a shorter name or fewer colors.")
            .arg(length)
            .arg(kMaxOpenURLLength);
    return std::nullopt;
}

void ShareViewController::cancelRequest(const QString& errorText)
{
    // After the post is handed on, or after an earlier cancel, this does nothing, so
    // requestCancelled is emitted at most once.
    if (m_finished)
        return;
    m_finished = true;
    emit requestCancelled(errorText);
    QDialog::reject();
}

void ShareViewController::reject()
{
    // Closing or Escape cancels with empty text, which marks a cancel by the person rather than an
    // error.
    cancelRequest(QString());
}

std::vector<platform::PlatformColor> ShareViewController::shownColors(std::vector<platform::PlatformColor> colors) const
{
    // The cut comes before the ordering. With eight loaded colours and a count of 4, the first
    // four in loadColors' order are kept and only those are sorted. A count above the size keeps
    // all of them, and a count of 0 empties the list.
    colors.resize(std::size_t(std::min<qint64>(numberOfColors(), qint64(colors.size()))));
    return ColorMaths::lightnessOrdered(std::move(colors));
}

void ShareViewController::showPalette()
{
    m_paletteView->setColors(shownColors(m_cachedColors));
}

void ShareViewController::reloadConfigurationItems()
{
    // The value shown in the row comes from the first configuration item.
    m_numberOfColorsValue->setText(configurationItems().front().value);
}

void ShareViewController::updatePostButton()
{
    // Posting needs a name, and is closed for good once a post has started or the request has
    // ended.
    m_postButton->setEnabled(isContentValid() && !m_posting && !m_finished);
}

void ShareViewController::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is accepted only when it holds something shareable and no post is under way.
    if (ShareAttachment::fromMimeData(event->mimeData()).kind() != ShareAttachment::Kind::other && !m_posting)
        event->acceptProposedAction();
}

void ShareViewController::dropEvent(QDropEvent* event)
{
    const ShareAttachment attachment = ShareAttachment::fromMimeData(event->mimeData());
    // An unusable drop is left unaccepted, and the current attachment stays.
    if (attachment.kind() == ShareAttachment::Kind::other)
        return;
    event->acceptProposedAction();
    replaceAttachment(attachment);
}

bool ShareViewController::pasteAttachment()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // A quick format check comes first, before fromMimeData reads the clipboard data.
    if (!data || !(data->hasImage() || data->hasUrls() || data->hasText()))
        return false;
    const ShareAttachment attachment = ShareAttachment::fromMimeData(data);
    // Plain text that is not a link is not an attachment; the caller then pastes it as the name.
    if (attachment.kind() == ShareAttachment::Kind::other)
        return false;
    replaceAttachment(attachment);
    return true;
}

void ShareViewController::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused control leaves end up here: a paste anywhere in the sheet shares what was
    // copied, or names the preset with copied text.
    if (event->matches(QKeySequence::Paste)) {
        // When the clipboard holds nothing to share, its text goes into the name, unless a post
        // has made the field read-only.
        if (!pasteAttachment() && !m_nameField->isReadOnly()) {
            m_nameField->setFocus();
            m_nameField->paste();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShareViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Pasting an image or a link shares it; pasting other text types the name.
    if (watched == m_nameField && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && pasteAttachment())
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace Huecatch
