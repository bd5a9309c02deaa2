/*
 * Opens the window at ContentView::kMinimumSize in both the light and dark schemes, and checks
 * that no text on the root page or the settings page is cut. expectNoTextCut walks every visible
 * QLabel, Checkbox, ValueLabel and PanelButton in the panel and compares the room each has with
 * the room its text needs. It also checks that the card keeps an 8 pixel margin from the window's
 * sides. rightmostInk finds the last drawn column of a rendered image, which is used to keep the
 * footnote inside the card. Setting VIVRA_UI_GRAB_DIR also saves one screenshot per page and
 * scheme.
 */
#include "UiFixture.h"

#include "pages/ValueLabel_p.h"

#include "VivraAppUi/controls/Checkbox.h"
#include "VivraAppUi/panel/FootnoteView.h"
#include "VivraAppUi/pages/MorePanelView.h"
#include "VivraAppUi/panel/PanelButton.h"
#include "VivraAppUi/panel/PanelCard.h"

#include "ColorsOfLightness.h"

#include <QDir>
#include <QLabel>

namespace {

using ColorScheme = ViewModel::ColorScheme;

// The rightmost column in which image draws anything.
int rightmostInk(const QImage& image)
{
    // Scans columns from the right, and each column from the top. The first column with any
    // non-zero alpha is returned. On a 100 pixel wide image inked only at x 40, the 59 empty
    // columns to its right are skipped and 40 is returned.
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return x;
        }
    }
    // Reached only when every pixel is fully transparent.
    return -1;
}

class SmallestSize : public UiFixture, public ::testing::WithParamInterface<ColorScheme> {
protected:
    void openSmallest()
    {
        open(GetParam());
        vm()->setHomeDisplayColors({greyOfLightness(30), greyOfLightness(60)});
        window->resize(ContentView::kMinimumSize);
        QCoreApplication::processEvents();
        // The window may not take the requested size, so this confirms it really sits at the
        // minimum before anything is measured.
        ASSERT_EQ(window->size(), ContentView::kMinimumSize);
    }

    // Every text of the panel is shown whole: single lines fit their width, wrapped ones their
    // height, and nothing shows an ellipsis.
    void expectNoTextCut(const char* page)
    {
        SCOPED_TRACE(page);
        const QDir grabs(qEnvironmentVariable("VIVRA_UI_GRAB_DIR"));
        // Grabs are saved only when the variable is set; otherwise the QDir built above goes
        // unused.
        if (qEnvironmentVariableIsSet("VIVRA_UI_GRAB_DIR"))
            window->grab().save(grabs.filePath(QStringLiteral("smallest-%1-%2.png").arg(page).arg(GetParam() == ColorScheme::light ? "light" : "dark")));
        int checked = 0;
        for (QLabel* label : panel()->findChildren<QLabel*>()) {
            // Hidden labels, empty labels, Markdown labels and pixmap labels are skipped. The
            // width check compares the plain text's advance, which only fits plain text.
            if (!label->isVisible() || label->text().isEmpty() || label->textFormat() == Qt::MarkdownText || !label->pixmap().isNull())
                continue;
            const std::string name = label->text().toStdString();
            // U+2026 is the horizontal ellipsis character, so a label showing it counts as cut.
            EXPECT_FALSE(label->text().contains(QChar(0x2026))) << name;
            if (label->wordWrap()) {
                // A wrapped label is judged by the height it needs at its current width. A
                // single-line label is judged by its text advance against the contents rect, which
                // leaves out the margins.
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
            } else {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << name;
            }
            ++checked;
        }
        for (Checkbox* row : panel()->findChildren<Checkbox*>()) {
            if (!row->isVisible())
                continue;
            const QRect room = row->titleRect(row->rect());
            // Lays the title out with word wrap inside the row's title rect. The result must fit
            // both the height and the width of that rect.
            const QRect needed = row->fontMetrics().boundingRect(room, Qt::AlignLeft | Qt::TextWordWrap, row->title());
            EXPECT_LE(needed.height(), room.height()) << row->title().toStdString();
            EXPECT_LE(needed.width(), room.width()) << row->title().toStdString();
            ++checked;
        }
        for (ValueLabel* value : panel()->findChildren<ValueLabel*>()) {
            if (value->isVisible()) {
                EXPECT_GE(value->width(), value->sizeHint().width()) << value->text().toStdString();
            }
        }
        for (PanelButton* button : panel()->findChildren<PanelButton*>()) {
            if (button->isVisible()) {
                EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
            }
        }
        // Fails a pass that found nothing to check, which would otherwise pass trivially.
        EXPECT_GT(checked, 0);
        // The panel lies in the window, clear of its edges.
        const QRect card = panel()->card()->rect().translated(panel()->card()->mapTo(window.get(), QPoint()));
        // adjusted(8, 0, -8, 0) trims 8 pixels from the left and right only. For a 400 pixel wide
        // window, the card must lie within columns 8 to 391.
        EXPECT_TRUE(window->rect().adjusted(8, 0, -8, 0).contains(card)) << card.x() << " " << card.width();
    }
};

} // namespace

TEST_P(SmallestSize, NoTextIsCutOnTheRootPageNorTheSettingsPage)
{
    openSmallest();
    expectNoTextCut("root");

    // The footnote ends inside the card's edge, not at the window's.
    FootnoteView* footnote = panel()->findChild<FootnoteView*>();
    ASSERT_NE(footnote, nullptr);
    // The footnote is rendered alone into a transparent premultiplied image. Untouched pixels keep
    // alpha 0, so rightmostInk sees only the footnote's own ink.
    QImage drawn(footnote->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    footnote->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    // Maps the last inked column into window coordinates so it can be compared with the card's
    // right edge.
    const int right = footnote->mapTo(window.get(), QPoint(rightmostInk(drawn), 0)).x();
    const QRect card = panel()->card()->rect().translated(panel()->card()->mapTo(window.get(), QPoint()));
    EXPECT_GE(right, 0);
    EXPECT_LE(right, card.right());

    // Asks for the settings page through the view model's subject. route() then delivers the
    // request the same way a tap would.
    panelVM->panelTypeSubject().send(PanelType::more());
    route();
    ASSERT_TRUE(panelVM->isInMorePanel());
    QCoreApplication::processEvents();
    expectNoTextCut("more");
    // The long check box title wraps within its row.
    Checkbox* lowPower = panel()->morePage()->lowPowerCheckbox();
    // The checkbox must be at least as tall as its title needs at its current width.
    EXPECT_GE(lowPower->height(), lowPower->heightForWidth(lowPower->width()));
}

// Names the instances "light" and "dark", so each case's name shows the scheme it ran under.
INSTANTIATE_TEST_SUITE_P(BothAppearances, SmallestSize, ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const ::testing::TestParamInfo<ColorScheme>& info) {
                             return info.param == ColorScheme::light ? "light" : "dark";
                         });
