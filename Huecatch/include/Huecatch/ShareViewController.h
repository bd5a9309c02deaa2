#pragma once

#include "Huecatch/ColorLoader.h"
#include "Huecatch/HuecatchSettings.h"
#include "Huecatch/ShareAttachment.h"

#include "platform/PlatformColor.h"
#include "platform/SerialQueue.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Huecatch {

class ColorPaletteView;

// The compose sheet: the preset's name, the colours found as stripes, the maximum number of
// colours, Cancel and Post. Posting loads the colours again, builds the create-preset link and,
// once the request is complete, opens it. The loads (decoding and extraction) run one at a time
// on the sheet's own serial queue; everything else on the main thread.
class ShareViewController : public QDialog {
    Q_OBJECT
public:
    // Called once opening has ended: empty when the link was opened, else why not.
    using OpenCompletion = std::function<void(const QString& failure)>;
    // Opens the link and calls the completion when that has ended (at once, or later on the main
    // thread).
    using UrlOpener = std::function<void(const QUrl& link, OpenCompletion completion)>;

    struct ConfigurationItem {
        QString title;
        QString value;
        bool tappable;
    };

    ShareViewController(std::vector<ShareAttachment> attachments, UrlOpener opener, QWidget* parent = nullptr);
    ~ShareViewController() override;

    QLineEdit* nameField() const { return m_nameField; }
    QPushButton* postButton() const { return m_postButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* numberOfColorsRow() const { return m_numberOfColorsRow; }
    ColorPaletteView* paletteView() const { return m_paletteView; }

    // The rows under the name, in order: "Max. Number of Colors" (tapping toggles 4 and 8) and an
    // empty one.
    std::vector<ConfigurationItem> configurationItems() const;
    bool isContentValid() const;
    const std::vector<platform::PlatformColor>& cachedColors() const { return m_cachedColors; }

    qint64 numberOfColors() const;
    void setNumberOfColors(qint64 count);

    // A dropped or pasted attachment replaces the first one; the preview loads again.
    void replaceAttachment(const ShareAttachment& attachment);
    void loadPreview();
    void didSelectPost();

signals:
    // The preview completion has run (colours shown, or cleared on failure).
    void previewLoaded();
    // The request ended: completed with the link, and opening it ended (openFailure empty when it
    // was opened, else why not)...
    void requestCompleted(const QUrl& link, const QString& openFailure);
    // ...or cancelled, with the error's text (empty when the person cancelled).
    void requestCancelled(const QString& errorText);

protected:
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startLoad(bool forPost);
    void previewCompletion(const LoadedColors& loaded);
    void postCompletion(const LoadedColors& loaded);
    void cancelRequest(const QString& errorText);
    // Why the application would refuse the link made of name, or nothing when it takes it.
    std::optional<QString> refusalOf(const QString& name, const QUrl& link) const;
    // The first numberOfColors() of `colors`, darkest first: what is shown and what is posted.
    std::vector<platform::PlatformColor> shownColors(std::vector<platform::PlatformColor> colors) const;
    void showPalette();
    void reloadConfigurationItems();
    void updatePostButton();
    bool pasteAttachment();

    std::vector<ShareAttachment> m_attachments;
    UrlOpener m_opener;
    HuecatchSettings m_settings;
    std::vector<platform::PlatformColor> m_cachedColors;
    quint64 m_previewGeneration = 0;
    bool m_posting = false;
    bool m_finished = false;
    platform::SerialQueue m_loadQueue;

    QLineEdit* m_nameField;
    ColorPaletteView* m_paletteView;
    QPushButton* m_cancelButton;
    QPushButton* m_postButton;
    QPushButton* m_numberOfColorsRow;
    QLabel* m_numberOfColorsValue;
};

} // namespace Huecatch
