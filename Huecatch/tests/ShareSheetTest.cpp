/*
 * Drives ShareViewController through a Sheet fixture that records each link the controller asks to
 * open and answers it with openFailure, so nothing is really opened. Each test builds the sheet
 * from attachments such as a palette link, an image file or dropped mime data. It waits for
 * previewLoaded when the colours are needed, then posts and watches requestCompleted or
 * requestCancelled. The colour count comes from HuecatchSettings when the sheet is built, and
 * changing it on the sheet writes it back. Several tests hand-check the exact create-preset text
 * and its length limit.
 */
#include "Huecatch/ColorPaletteView.h"
#include "Huecatch/HuecatchSettings.h"
#include "Huecatch/ShareViewController.h"

#include "HuecatchFixtures.h"

#include "platform/testing/TestSupport.h"

#include "shared/ColorMaths.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Huecatch;
using platform::PlatformColor;
using platform::testing::waitUntil;

namespace {

// Six bands of decreasing size: the dominant colours come out most frequent first.
// 100 x 100 pixels, so the extraction counts them as they are.
const std::vector<std::pair<QColor, int>> kSixBands{{QColor(250, 240, 20), 30}, {QColor(20, 20, 120), 25},
                                                    {QColor(230, 30, 30), 20},  {QColor(240, 240, 240), 12},
                                                    {QColor(10, 10, 10), 8},    {QColor(30, 200, 60), 5}};

// opened and openFailure are declared before controller, so they already exist if the open
// callback runs, and they outlive the controller when it is destroyed.
struct Sheet {
    explicit Sheet(const std::vector<ShareAttachment>& attachments)
        : controller(attachments, [this](const QUrl& link, const ShareViewController::OpenCompletion& done) {
            opened.push_back(link);
            done(openFailure);
        })
    {
    }
    // Returns false if no previewLoaded arrives within the time given. Only signals emitted after
    // the spy is made are counted.
    bool waitForPreview(int milliseconds = 20000)
    {
        QSignalSpy spy(&controller, &ShareViewController::previewLoaded);
        return spy.wait(milliseconds);
    }
    std::vector<QUrl> opened;
    QString openFailure;
    ShareViewController controller;
};

std::vector<ShareAttachment> argument(const QString& text)
{
    return {ShareAttachment::fromArgument(text)};
}

} // namespace

TEST(ShareSheet, NameFieldPostButtonAndRows)
{
    Sheet sheet(argument("https://colorhunt.co/palette/ff0000"));
    ShareViewController& c = sheet.controller;
    EXPECT_EQ(c.nameField()->placeholderText(), "Preset Name");
    EXPECT_FALSE(c.postButton()->isEnabled());
    EXPECT_FALSE(c.isContentValid());
    QTest::keyClicks(c.nameField(), "Sea");
    EXPECT_TRUE(c.postButton()->isEnabled());
    c.nameField()->clear();
    EXPECT_FALSE(c.postButton()->isEnabled());

    const auto items = c.configurationItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "Max. Number of Colors");
    // With no stored count the row shows the default 4. The second row is an empty, untappable
    // spacer.
    EXPECT_EQ(items[0].value, "4");
    EXPECT_TRUE(items[0].tappable);
    EXPECT_TRUE(items[1].title.isEmpty() && items[1].value.isEmpty() && !items[1].tappable);
    EXPECT_EQ(c.paletteView()->sizeHint(), QSize(96, 96));
}

TEST(ShareSheet, TogglingTheNumberOfColors)
{
    HuecatchSettings stored;
    stored.setNumberOfColors(3);
    Sheet sheet(argument("https://colorhunt.co/palette/ff0000"));
    ShareViewController& c = sheet.controller;
    EXPECT_EQ(c.configurationItems()[0].value, "3");
    // The first click moves the stored 3 to 4, and later clicks alternate between 4 and 8. Each
    // click is saved at once, which is why a fresh HuecatchSettings sees it.
    for (qint64 expected : {4, 8, 4, 8}) {
        QTest::mouseClick(c.numberOfColorsRow(), Qt::LeftButton);
        EXPECT_EQ(c.numberOfColors(), expected);
        EXPECT_EQ(HuecatchSettings().numberOfColors(), expected);
        EXPECT_EQ(c.configurationItems()[0].value, QString::number(expected));
    }
}

TEST(ShareSheet, PreviewShowsTheFirstColoursDarkestFirst)
{
    const QString path = savedBands("bands.png", kSixBands);
    Sheet sheet(argument(path));
    ShareViewController& c = sheet.controller;
    // The sheet is up before any colour: the load runs on another thread.
    EXPECT_TRUE(c.paletteView()->colors().empty());
    ASSERT_TRUE(sheet.waitForPreview());
    ASSERT_EQ(c.cachedColors().size(), 6u);
    EXPECT_EQ(c.cachedColors()[0], colorOf(kSixBands[0].first));
    // The preview takes the first numberOfColors cached colours, most frequent first, and reorders
    // them by lightness. Of yellow, navy, red and light grey, navy comes out front.
    const std::vector<PlatformColor> firstFour(c.cachedColors().begin(), c.cachedColors().begin() + 4);
    EXPECT_EQ(c.paletteView()->colors(), ColorMaths::lightnessOrdered(firstFour));
    EXPECT_EQ(c.paletteView()->colors().front(), colorOf(kSixBands[1].first)); // navy is the darkest of four

    // Raising the count past the six cached colours shows all six.
    c.setNumberOfColors(8);
    EXPECT_EQ(c.paletteView()->colors(), ColorMaths::lightnessOrdered(c.cachedColors()));

    // Stripes of equal height, top to bottom.
    c.paletteView()->resize(96, 96);
    const QImage shot = c.paletteView()->grab().toImage();
    // At 96 pixels high each stripe is 16 rows tall, so the samples fall at rows 8, 24, 40 and so
    // on, down the middle column.
    const double stripe = shot.height() / 6.0;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shot.pixelColor(48, int(stripe * i + stripe / 2)).rgb(), c.paletteView()->colors()[i].toQColor().rgb()) << i;
}

TEST(ShareSheet, PostOpensTheCreatePresetLink)
{
    const QString path = savedBands("bands.png", kSixBands);
    Sheet sheet(argument(path));
    ShareViewController& c = sheet.controller;
    QSignalSpy completed(&c, &ShareViewController::requestCompleted);
    QTest::keyClicks(c.nameField(), "My Preset");
    QTest::mouseClick(c.postButton(), Qt::LeftButton);
    ASSERT_TRUE(completed.wait(30000));
    ASSERT_EQ(sheet.opened.size(), 1u);
    // The four most frequent colours of six, darkest first, lower-case hex.
    EXPECT_EQ(withoutRequest(sheet.opened[0].toString(QUrl::FullyEncoded)), "glowmesh://create-preset/?name=My%20Preset&colors=141478,e61e1e,faf014,f0f0f0");
    EXPECT_EQ(completed.at(0).at(1).toString(), QString());
}

TEST(ShareSheet, PostOfAPaletteLink)
{
    // Upper-case hex in the link is posted in lower case, reordered darkest first. didSelectPost
    // is called directly, so the button state is not involved.
    Sheet sheet(argument("https://colorhunt.co/palette/FFEEDD1A2B3C00FF00"));
    ShareViewController& c = sheet.controller;
    QSignalSpy completed(&c, &ShareViewController::requestCompleted);
    c.nameField()->setText("Sun & Sea");
    c.didSelectPost();
    ASSERT_TRUE(completed.wait(30000));
    ASSERT_EQ(sheet.opened.size(), 1u);
    EXPECT_EQ(withoutRequest(sheet.opened[0].toString(QUrl::FullyEncoded)),
              "glowmesh://create-preset/?name=Sun%20%26%20Sea&colors=1a2b3c,00ff00,ffeedd");
}

// A null mime attachment fails with Missing URL. even though a valid link follows it. Every case
// still finishes its preview load, so the wait below succeeds before posting.
TEST(ShareSheet, FailuresCancelWithTheirText)
{
    const QString missing = platform::testing::sandboxPath() + "/missing.png";
    const struct {
        std::vector<ShareAttachment> attachments;
        QString text;
    } cases[] = {
        {argument("https://example.com/palette/ff0000"), "Invalid URL."},
        {argument("https://colorhunt.co/palette/ff00zz"), "Invalid URL."},
        {{ShareAttachment::fromMimeData(nullptr), ShareAttachment::fromArgument("https://colorhunt.co/palette/ff0000")},
         "Missing URL."},
        {{}, "Invalid item provider."},
        {argument(missing), "The file “missing.png” does not exist."},
        {argument("https://colorhunt.co/palette/"), "No colors to post."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Sheet sheet(c.attachments);
        ASSERT_TRUE(sheet.waitForPreview());
        EXPECT_TRUE(sheet.controller.paletteView()->colors().empty());
        // The preview is only cleared: the reason waits for the end of the request.
        for (const QLabel* label : sheet.controller.findChildren<QLabel*>())
            EXPECT_FALSE(label->isVisibleTo(&sheet.controller) && (label->text() == c.text || label->text() == "No colors found."))
                << label->text().toStdString();
        QSignalSpy cancelled(&sheet.controller, &ShareViewController::requestCancelled);
        // A name is set first, so the post reaches the attachment check rather than stopping at an
        // empty name.
        sheet.controller.nameField()->setText("Name");
        sheet.controller.didSelectPost();
        ASSERT_TRUE(cancelled.wait(30000));
        EXPECT_EQ(cancelled.at(0).at(0).toString(), c.text);
        EXPECT_TRUE(sheet.opened.empty());
    }
}

TEST(ShareSheet, CancelButtonCancelsWithoutText)
{
    Sheet sheet(argument("https://colorhunt.co/palette/ff0000"));
    QSignalSpy cancelled(&sheet.controller, &ShareViewController::requestCancelled);
    QTest::mouseClick(sheet.controller.cancelButton(), Qt::LeftButton);
    // Cancelling emits at once, without an event loop turn, so the spy already holds the signal.
    ASSERT_EQ(cancelled.size(), 1);
    EXPECT_TRUE(cancelled.at(0).at(0).toString().isEmpty());
}

TEST(ShareSheet, DroppedOrPastedImageOrLinkReplacesTheAttachment)
{
    Sheet sheet(argument("https://colorhunt.co/palette/ff0000"));
    ShareViewController& c = sheet.controller;
    ASSERT_TRUE(sheet.waitForPreview());
    EXPECT_EQ(c.cachedColors(), (std::vector<PlatformColor>{{1, 0, 0, 1}}));

    const QString path = savedBands("bands.png", kSixBands);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    // The drag must be accepted on enter; the drop then replaces the link attachment with the file
    // and reloads the preview.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &drop);
    ASSERT_TRUE(sheet.waitForPreview());
    EXPECT_EQ(c.cachedColors().size(), 6u);

    QMimeData image;
    // This time the image travels as image data rather than as a file URL, and its single green
    // band gives one colour.
    image.setImageData(QImage(savedBands("green.png", {{QColor(0, 255, 0), 10}})));
    QDragEnterEvent imageEnter(QPoint(10, 10), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &imageEnter);
    EXPECT_TRUE(imageEnter.isAccepted());
    QDropEvent imageDrop(QPointF(10, 10), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &imageDrop);
    ASSERT_TRUE(sheet.waitForPreview());
    EXPECT_EQ(c.cachedColors(), (std::vector<PlatformColor>{{0, 1, 0, 1}}));

    // Plain text pastes into the name; a link is shared.
    QApplication::clipboard()->setText("Evening");
    c.nameField()->setFocus();
    // Pasting plain text only edits the name. A pasted palette link instead becomes the attachment
    // and leaves the name unchanged.
    QTest::keySequence(c.nameField(), QKeySequence::Paste);
    EXPECT_EQ(c.nameField()->text(), "Evening");
    QApplication::clipboard()->setText("https://colorhunt.co/palette/0000ff");
    QTest::keySequence(c.nameField(), QKeySequence::Paste);
    ASSERT_TRUE(sheet.waitForPreview());
    EXPECT_EQ(c.nameField()->text(), "Evening");
    EXPECT_EQ(c.cachedColors(), (std::vector<PlatformColor>{{0, 0, 1, 1}}));
}

TEST(ShareSheet, LoadsOffTheMainThread)
{
    // The main thread waits, its event loop stopped, until the image file has been read and closed:
    // a load queued on the main thread would never get to it.
    const QString path = platform::testing::sandboxPath() + "/shared.png";
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(QColor(90, 20, 160));
    ASSERT_TRUE(image.save(path, "PNG"));
    // IN_CLOSE_NOWRITE fires when the file, opened without write access, is closed. The watch is
    // added before the sheet exists so the event cannot be missed.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_CLOSE_NOWRITE), 0);
    Sheet sheet(argument(path));
    pollfd ready{watch, POLLIN, 0};
    // poll blocks the main thread, so the event can only come from a load on another thread.
    EXPECT_EQ(::poll(&ready, 1, 20000), 1) << "the file was not read while the main thread waited";
    ::close(watch);
    ASSERT_TRUE(sheet.waitForPreview());
    EXPECT_EQ(sheet.controller.cachedColors(), (std::vector<PlatformColor>{colorOf(QColor(90, 20, 160))}));
}

TEST(ShareSheet, OpensWithTheNameFocusedAndTakesAPasteAnywhere)
{
    Sheet sheet(argument("https://colorhunt.co/palette/ff0000"));
    ShareViewController& c = sheet.controller;
    ASSERT_TRUE(sheet.waitForPreview());
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
    ASSERT_EQ(QApplication::focusWidget(), c.nameField());
    QTest::keyClicks(QApplication::focusWidget(), "Dusk");
    EXPECT_EQ(c.nameField()->text(), "Dusk");

    // With the focus on a button, a copied link replaces the attachment and copied text goes into
    // the name.
    c.cancelButton()->setFocus();
    QApplication::clipboard()->setText("https://colorhunt.co/palette/0000ff");
    QTest::keySequence(c.cancelButton(), QKeySequence::Paste);
    ASSERT_TRUE(sheet.waitForPreview());
    EXPECT_EQ(c.cachedColors(), (std::vector<PlatformColor>{{0, 0, 1, 1}}));
    // The leading space matters: the pasted text is added after the typed name, which is why the
    // result is Dusk Sky.
    QApplication::clipboard()->setText(" Sky");
    QTest::keySequence(c.postButton(), QKeySequence::Paste);
    EXPECT_EQ(c.nameField()->text(), "Dusk Sky");
    c.hide();
}

TEST(ShareSheet, RefusesToPostALinkTheApplicationWouldRefuse)
{
    const QString twoColors = "https://colorhunt.co/palette/1a2b3cffeedd";
    QString manyColors = "https://colorhunt.co/palette/";
    // Each of the 700 groups stays below 0x1000000 and is zero-padded, so every group is exactly
    // six hex digits.
    for (int i = 0; i < 700; ++i)
        manyColors += QString::number((i * 0x1f3d) % 0x1000000, 16).rightJustified(6, u'0');
    // "é" takes six characters in the link and the request token 25: with 669 of them and five
    // letters the link is as long as the application takes (4,096 characters).
    const QString longest = QString(669, u'é') + "aaaaa";
    const struct {
        QString name;
        QString palette;
        qint64 numberOfColors;
        qsizetype postedLength; // 0: refused with the text
        QString refusal;
    } cases[] = {
        {longest, twoColors, 4, 4096, {}},
        {longest + "a", twoColors, 4, 0,
         "The preset link would be 4097 characters long; Vivra opens links of at most 4096. Choose a shorter name or fewer colors."},
        {"tab\tX", twoColors, 4, 84, {}},
        {"cr\rX", twoColors, 4, 0, "The name cannot be kept in a preset: it holds the character U+000d at position 2."},
        {"Many", manyColors, 8, 123, {}},
        {"Many", manyColors, 1000000000000, 0,
         "The preset link would be 4967 characters long; Vivra opens links of at most 4096. Choose a shorter name or fewer colors."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.left(8).toStdString());
        // The count is stored before the sheet is built, because the sheet reads it when it is
        // created.
        HuecatchSettings().setNumberOfColors(c.numberOfColors);
        Sheet sheet(argument(c.palette));
        ASSERT_TRUE(sheet.waitForPreview());
        QSignalSpy completed(&sheet.controller, &ShareViewController::requestCompleted);
        QSignalSpy cancelled(&sheet.controller, &ShareViewController::requestCancelled);
        sheet.controller.nameField()->setText(c.name);
        sheet.controller.didSelectPost();
        // The outcome varies by case, so the wait ends on whichever of the two signals comes
        // first.
        ASSERT_TRUE(waitUntil([&] { return completed.size() + cancelled.size() > 0; }, std::chrono::seconds(30)));
        if (c.postedLength > 0) {
            ASSERT_EQ(sheet.opened.size(), 1u);
            EXPECT_EQ(sheet.opened[0].toEncoded().size(), c.postedLength);
        } else {
            ASSERT_EQ(cancelled.size(), 1);
            EXPECT_EQ(cancelled.at(0).at(0).toString(), c.refusal);
            EXPECT_TRUE(sheet.opened.empty());
        }
    }
}
