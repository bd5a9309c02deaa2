/*
 * Exercises PresetPanelView against preset files on disk: sections and placeholders, choosing a
 * preset, keyboard movement, the rename dialog, guarded delete, swipe actions, context menus and
 * their drawn contrast, shared-folder permissions, the preset folder lock, and centring of the
 * selected row. Presets are written with saveUserPreset and read back straight from their .plist
 * files. Changes made "by another program" are announced by posting kReloadPresetsNotification, on
 * which the library reloads and the page rebuilds its rows. Because that rebuild is asynchronous,
 * tests wait for it with waitUntil. The PresetPanel fixture owns the library, an AboutToDo and the
 * page, and creates the page only through open (or directly when the order of steps matters).
 */
#include "pages/PresetRow_p.h"
#include "pages/RenamePresetDialog_p.h"

#include "platform/Notify.h"
#include "platform/testing/NotifyProbe.h"

#include "VivraAppUi/pages/EmptyHolder.h"
#include "VivraAppUi/pages/HintHolder.h"
#include "VivraAppUi/pages/PresetPanelView.h"
#include "VivraAppUi/animation/SpringValue.h"
#include "VivraAppUi/window/WindowStyle.h"

#include "VivraApp/AboutToDo.h"
#include "VivraApp/ViewModel.h"

#include "platform/testing/OtherUserRun.h"
#include "platform/testing/TestSupport.h"

#include "DrawnColors.h"

#include "shared/ARVUserDefaults.h"
#include "shared/PresetFolderLock.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>

using ColorScheme = ViewModel::ColorScheme;
using platform::testing::waitUntil;

namespace {

QString presetFile(const QString& id)
{
    // The presets folder plus the id and ".plist", which is the file the tests check for, remove
    // or read directly.
    return QDir(presetsDirectoryURL().toLocalFile()).filePath(id + QStringLiteral(".plist"));
}

std::optional<VivraPresetUserDefined> readPresetFile(const QString& id)
{
    // Yields nullopt when the file cannot be opened, for example after it was removed.
    QFile file(presetFile(id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return VivraPresetUserDefined::decode(file.readAll());
}

class PresetPanel : public ::testing::Test {
protected:
    void SetUp() override { SpringValue::setAnimationsEnabled(false); }
    void TearDown() override
    {
        // The page goes first, before animations are switched back on.
        page.reset();
        SpringValue::setAnimationsEnabled(true);
    }

    void save(const QString& id, const QString& title)
    {
        // Every saved preset has the same two colours, which the rename test counts after saving.
        VivraPresetUserDefined(id, title, {{1, 0, 0, 1}, {0, 0, 1, 1}}).saveUserPreset();
    }

    PresetPanelView& open(PanelTarget target, ViewModel& vm)
    {
        // Reloads first, so presets saved before opening are listed.
        library.reloadPresets();
        page = std::make_unique<PresetPanelView>(target, &vm, &aboutTo, &library);
        page->resize(328, 403);
        page->show();
        page->activateWindow();
        // EXPECT rather than ASSERT, because the function must return a reference. An active
        // window is needed for the keyboard and focus checks.
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        return *page;
    }

    QStringList titles(const QList<PresetRow*>& rows)
    {
        QStringList result;
        for (PresetRow* row : rows)
            result << row->title();
        return result;
    }

    // Where the named row's middle lies in the list's view, and where the view's middle is.
    std::pair<int, int> centres(const QString& name) const
    {
        PresetRow* row = page->row(name);
        QWidget* view = page->scrollArea()->viewport();
        // The middle is taken from the row's size hint, so the figure stays stable while the row's
        // actual height differs.
        return {row->mapTo(view, QPoint(0, row->sizeHint().height() / 2)).y(), view->height() / 2};
    }

    // The row has its own height and sits in the middle of the view.
    bool isCentred(const QString& name) const
    {
        PresetRow* row = page->row(name);
        // A row not yet at its own height counts as not centred, so a wait cannot pass while the
        // layout is still settling.
        if (!row || row->height() != row->sizeHint().height())
            return false;
        const auto [rowCentre, viewCentre] = centres(name);
        // Allows one pixel, since halving odd heights can differ by one.
        return std::abs(rowCentre - viewCentre) <= 1;
    }

    // Turns the centring figures into a failure message. "no row" is returned when the name has no
    // row.
    std::string centring(const QString& name) const
    {
        if (!page->row(name))
            return "no row";
        const auto [rowCentre, viewCentre] = centres(name);
        return "row centre " + std::to_string(rowCentre) + ", view centre " + std::to_string(viewCentre) + ", scroll value "
            + std::to_string(page->scrollArea()->verticalScrollBar()->value());
    }

    AboutToDo aboutTo;
    PresetManager library;
    std::unique_ptr<PresetPanelView> page;
};

} // namespace

TEST_F(PresetPanel, SectionsOfEachScreenAndThePlaceholderWithoutUserPresets)
{
    ViewModel vm(ColorScheme::dark);
    PresetPanelView& home = open(PanelTarget::homeScreen, vm);
    EXPECT_EQ(home.sectionTitles(), (QStringList{"User-Defined Presets", "Built-In Presets"}));
    // Only the lock screen page carries a hint holder.
    EXPECT_EQ(home.hintHolder(), nullptr);
    EXPECT_TRUE(home.emptyHolder()->isVisibleTo(&home));
    EXPECT_TRUE(home.userDefinedRows().isEmpty());
    QStringList names;
    for (PresetRow* row : home.builtInRows())
        names << row->name();
    EXPECT_EQ(names, library.internalPresetNames());
    EXPECT_EQ(names.last(), QStringLiteral("inkAndWash"));
    EXPECT_EQ(home.builtInRows().last()->title(), QStringLiteral("Ink-and-Wash"));

    // Built without being shown, just to read its sections.
    PresetPanelView lock(PanelTarget::lockScreen, &vm, &aboutTo, &library);
    EXPECT_EQ(lock.sectionTitles(), (QStringList{"Lock Screen", "User-Defined Presets", "Built-In Presets"}));
    ASSERT_TRUE(lock.hintHolder());

    // The first user preset replaces the placeholder.
    save("first", "First");
    // The reload rebuilds the rows of the home page that is already shown.
    library.reloadPresets();
    EXPECT_FALSE(home.emptyHolder()->isVisibleTo(&home));
    EXPECT_EQ(titles(home.userDefinedRows()), QStringList{"First"});
}

TEST_F(PresetPanel, ChoosingAPresetWritesTheNameOfItsScreenAndAppearance)
{
    for (PanelTarget target : {PanelTarget::homeScreen, PanelTarget::lockScreen}) {
        ViewModel dark(ColorScheme::dark);
        // A fresh light model reads that appearance's stored home preset. Reading it again after
        // the click shows that choosing in the dark appearance leaves the light one alone.
        const QString lightHome = ViewModel(ColorScheme::light).homePresetName();
        const QString otherBefore = target == PanelTarget::homeScreen ? dark.lockPresetName() : dark.homePresetName();
        PresetPanelView& panel = open(target, dark);
        PresetRow* ocean = panel.row("ocean");
        ASSERT_TRUE(ocean);
        // Scrolled into view so the click lands on the row.
        panel.scrollArea()->ensureWidgetVisible(ocean);
        const auto colorsBefore = target == PanelTarget::homeScreen ? dark.homeDisplayColors() : dark.lockDisplayColors();
        QTest::mouseClick(ocean, Qt::LeftButton);

        EXPECT_EQ(panel.selectedPresetName(), QStringLiteral("ocean"));
        EXPECT_EQ(target == PanelTarget::homeScreen ? dark.homePresetName() : dark.lockPresetName(), QStringLiteral("ocean"));
        EXPECT_EQ(target == PanelTarget::homeScreen ? dark.lockPresetName() : dark.homePresetName(), otherBefore);
        EXPECT_EQ(ViewModel(ColorScheme::light).homePresetName(), lightHome);
        const auto colorsAfter = target == PanelTarget::homeScreen ? dark.homeDisplayColors() : dark.lockDisplayColors();
        EXPECT_NE(colorsAfter, colorsBefore);
        EXPECT_EQ(colorsAfter, library.lookupPreset("ocean")->displayColors());
        // The wallpaper is on: nothing is offered.
        EXPECT_FALSE(aboutTo.isReadyToDo());
        // Check marks: full for this screen's preset, faint for the other's, none elsewhere.
        EXPECT_EQ(ocean->checkmarkOpacity(), 1.0);
        // When the other screen already used ocean, its row is this one, and it shows the full
        // mark.
        EXPECT_EQ(panel.row(otherBefore)->checkmarkOpacity(), otherBefore == "ocean" ? 1.0 : 0.15);
        EXPECT_EQ(panel.row("sunrise")->checkmarkOpacity(), 0.0);
    }
}

TEST_F(PresetPanel, ChoosingWhileTheWallpaperIsOffOffersToSwitchItOn)
{
    ViewModel vm(ColorScheme::light);
    vm.setIsEnabled(false);
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    // Chosen programmatically, unlike the mouse click the previous test used.
    panel.selectPreset("love");
    EXPECT_TRUE(aboutTo.isReadyToDo());
    // The offer is armed together with its cancel timer, and the wallpaper stays off.
    EXPECT_TRUE(aboutTo.isCancelTimerRunning());
    EXPECT_EQ(vm.homePresetName(), QStringLiteral("love"));
    EXPECT_FALSE(vm.isEnabled());
}

TEST_F(PresetPanel, KeyboardMovesThroughTheRowsAndChoosesOne)
{
    save("a", "Alpha");
    ViewModel vm(ColorScheme::dark);
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    PresetRow* first = panel.userDefinedRows().first();
    // Tab focus makes the row show its focus ring, which the check below relies on.
    first->setFocus(Qt::TabFocusReason);
    // Down leaves the last user row and enters the first built-in row, crossing sections.
    QTest::keyClick(first, Qt::Key_Down);
    PresetRow* second = panel.builtInRows().first();
    EXPECT_TRUE(second->hasFocus());
    EXPECT_TRUE(second->showsFocusRing());
    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_EQ(vm.homePresetName(), second->name());
    QTest::keyClick(second, Qt::Key_End);
    EXPECT_TRUE(panel.builtInRows().last()->hasFocus());
    // Home returns across sections to the very first row.
    QTest::keyClick(panel.builtInRows().last(), Qt::Key_Home);
    EXPECT_TRUE(first->hasFocus());
}

TEST_F(PresetPanel, RenameKeepsTheIdAndPostsThePresetsNotification)
{
    save("p1", "Alpha");
    save("p2", "Beta");
    ViewModel vm(ColorScheme::dark);
    vm.setHomePresetName("p1");
    vm.setLockPresetName("p2");
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    // Counts posts of the reload notification from here on, so only the rename is counted.
    NotifyProbe posts(PresetManager::kReloadPresetsNotification);

    // Built-in presets cannot be renamed.
    panel.prepareRename("ocean");
    EXPECT_FALSE(panel.isRenameSheetPresented());

    QTest::keyClick(panel.row("p1"), Qt::Key_F2);
    ASSERT_TRUE(panel.isRenameSheetPresented());
    RenamePresetDialog* dialog = panel.renameDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rename Preset"));
    EXPECT_EQ(dialog->lineEdit()->placeholderText(), QStringLiteral("Preset Name"));
    EXPECT_EQ(dialog->text(), QStringLiteral("Alpha"));
    dialog->lineEdit()->clear();
    // An empty name disables Rename.
    EXPECT_FALSE(dialog->renameButton()->isEnabled());
    QTest::keyClicks(dialog->lineEdit(), QStringLiteral("Zeta"));
    EXPECT_TRUE(dialog->renameButton()->isEnabled());
    QTest::mouseClick(dialog->renameButton(), Qt::LeftButton);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(panel.isRenameSheetPresented());
    // Read straight from disk: the id and file name stay p1, and only the title changes.
    const auto saved = readPresetFile("p1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id(), QStringLiteral("p1"));
    EXPECT_EQ(saved->title(), QStringLiteral("Zeta"));
    EXPECT_EQ(saved->colors().size(), 2u);
    // Delivers pending posts first, so the count is exactly one.
    ASSERT_TRUE(posts.flush());
    EXPECT_EQ(posts.count(), 1);
    // The library reloads on the notification; the row moves to its place by title.
    ASSERT_TRUE(waitUntil([&] { return titles(panel.userDefinedRows()) == QStringList{"Beta", "Zeta"}; }));
    EXPECT_EQ(panel.userDefinedRows().last()->name(), QStringLiteral("p1"));
    // The selection follows the id, not the title, so the home preset is still p1 after renaming.
    EXPECT_EQ(vm.homePresetName(), QStringLiteral("p1"));
    EXPECT_EQ(panel.row("p1")->checkmarkOpacity(), 1.0);

    // Cancel leaves everything as it was.
    panel.prepareRename("p2");
    QTest::mouseClick(panel.renameDialog()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(panel.isRenameSheetPresented());
    EXPECT_EQ(readPresetFile("p2")->title(), QStringLiteral("Beta"));
}

// The destructive red belongs to a Rename that can be pressed; the disabled one must look it.
TEST_F(PresetPanel, TheDisabledRenameButtonIsNotDrawnInTheDestructiveRed)
{
    // The destructive red. Only pixels near it are counted.
    const QColor red(255, 59, 48);
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        // The style is a shared singleton, so it is reset to light after the loop.
        WindowStyle::shared().setColorScheme(scheme);
        RenamePresetDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.setText(QStringLiteral("Alpha"));
        ASSERT_TRUE(dialog.renameButton()->isEnabled());
        // An enabled Rename has more than four pixels near the red.
        EXPECT_GT(pixelsNear(drawn(*dialog.renameButton()), red), 4);
        dialog.setText(QString());
        ASSERT_FALSE(dialog.renameButton()->isEnabled());
        EXPECT_EQ(pixelsNear(drawn(*dialog.renameButton()), red), 0);
    }
    WindowStyle::shared().setColorScheme(ColorScheme::light);
}

TEST_F(PresetPanel, RenameToLongOrControlCharacterTitles)
{
    save("p1", "Alpha");
    ViewModel vm(ColorScheme::dark);
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    NotifyProbe posts(PresetManager::kReloadPresetsNotification);

    // Tab, line feed, NUL and bell.
    for (const QString& bad : {QStringLiteral("Tab\there"), QStringLiteral("Line\nbreak"), QString(QStringLiteral("Nul")) + QChar(0) + "x",
                               QStringLiteral("Bell\u0007")}) {
        panel.prepareRename("p1");
        panel.renameDialog()->lineEdit()->setText(bad);
        QTest::mouseClick(panel.renameDialog()->renameButton(), Qt::LeftButton);
        // A refused title keeps the dialog open with an error and leaves the file unchanged.
        EXPECT_TRUE(panel.renameDialog()->isVisible());
        EXPECT_FALSE(panel.renameDialog()->errorText().isEmpty());
        EXPECT_EQ(readPresetFile("p1")->title(), QStringLiteral("Alpha"));
        // Editing the text clears the error.
        QTest::keyClick(panel.renameDialog()->lineEdit(), Qt::Key_A);
        EXPECT_TRUE(panel.renameDialog()->errorText().isEmpty());
        // Closed before the next bad title, so each round opens the dialog afresh.
        panel.renameDialog()->reject();
    }
    ASSERT_TRUE(posts.flush());
    // Refused renames post nothing.
    EXPECT_EQ(posts.count(), 0);

    // A very long title is kept whole and shown shortened.
    const QString longTitle(10000, QChar(u'w'));
    panel.prepareRename("p1");
    panel.renameDialog()->lineEdit()->setText(longTitle);
    QTest::mouseClick(panel.renameDialog()->renameButton(), Qt::LeftButton);
    ASSERT_FALSE(panel.renameDialog()->isVisible()) << panel.renameDialog()->errorText().toStdString();
    EXPECT_EQ(readPresetFile("p1")->title(), longTitle);
    ASSERT_TRUE(waitUntil([&] { return panel.row("p1") && panel.row("p1")->title() == longTitle; }));
    // Neither the row nor the list's content grows wider than the 328-wide page, so the long title
    // is shortened for display, not laid out whole.
    EXPECT_LE(panel.row("p1")->sizeHint().width(), 328);
    EXPECT_LE(panel.scrollArea()->widget()->minimumSizeHint().width(), 328);
}

TEST_F(PresetPanel, RenameOfAPresetWhoseFileIsGoneSaysSoAndRecreatesNothing)
{
    save("p1", "Alpha");
    ViewModel vm(ColorScheme::dark);
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    panel.prepareRename("p1");
    // The file disappears after the dialog opened with the preset's name.
    ASSERT_TRUE(QFile::remove(presetFile("p1")));
    panel.renameDialog()->lineEdit()->setText("Gamma");
    QTest::mouseClick(panel.renameDialog()->renameButton(), Qt::LeftButton);
    EXPECT_EQ(panel.renameDialog()->errorText(), QStringLiteral("This preset no longer exists."));
    // The rename recreates no file for the missing preset.
    EXPECT_FALSE(QFile::exists(presetFile("p1")));
    EXPECT_EQ(panel.row("p1"), nullptr);
    // p1 was the only user preset, so its removal brings back the placeholder.
    EXPECT_TRUE(panel.emptyHolder()->isVisibleTo(&panel));
}

TEST_F(PresetPanel, DeleteRefusesThePresetsInUse)
{
    save("p1", "Alpha");
    save("p2", "Beta");
    save("p3", "Gamma");
    ViewModel vm(ColorScheme::dark);
    vm.setHomePresetName("p1");
    vm.setLockPresetName("p2");
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);

    // This screen's preset and the other screen's are both kept, whichever way delete is asked.
    for (const char* inUse : {"p1", "p2"}) {
        PresetRow* row = panel.row(inUse);
        // In use as this screen's or the other screen's preset.
        EXPECT_FALSE(row->isDeletable());
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Delete);
        // Asking directly is refused as well, so the key's refusal is not a matter of focus.
        EXPECT_FALSE(panel.deletePreset(inUse));
        EXPECT_TRUE(QFile::exists(presetFile(inUse))) << inUse;
        // A drag to the left reveals no Delete.
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(300, 20));
        QTest::mouseMove(row, QPoint(60, 20));
        EXPECT_EQ(row->swipeOffset(), 0.0);
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(60, 20));
        EXPECT_TRUE(QFile::exists(presetFile(inUse))) << inUse;
        // A press and release at different points is a drag, not a click, so nothing is chosen.
        EXPECT_EQ(vm.homePresetName(), QStringLiteral("p1")); // the drag chose nothing
    }
    EXPECT_FALSE(panel.deletePreset("ocean")); // built-in

    // A preset no screen uses goes with a full swipe to the left.
    PresetRow* gamma = panel.row("p3");
    EXPECT_TRUE(gamma->isDeletable());
    // A 290-point drag to the left. Part way through, the row follows the finger. Released at the
    // far left, the preset is deleted.
    QTest::mousePress(gamma, Qt::LeftButton, {}, QPoint(310, 20));
    QTest::mouseMove(gamma, QPoint(200, 20));
    EXPECT_LT(gamma->swipeOffset(), 0.0);
    QTest::mouseMove(gamma, QPoint(20, 20));
    QTest::mouseRelease(gamma, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(QFile::exists(presetFile("p3")));
    EXPECT_EQ(panel.row("p3"), nullptr);
    // The remaining rows stay sorted by title.
    EXPECT_EQ(titles(panel.userDefinedRows()), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(vm.homePresetName(), QStringLiteral("p1"));
}

TEST_F(PresetPanel, ADragToTheRightOpensRenameAndATapOnItRuns)
{
    save("p1", "Alpha");
    ViewModel vm(ColorScheme::dark);
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    PresetRow* row = panel.row("p1");
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 20));
    // A 100-point drag to the right opens the row to exactly the action's width.
    QTest::mouseMove(row, QPoint(120, 20));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(120, 20));
    EXPECT_EQ(row->swipeOffset(), double(PresetRow::kActionWidth));
    EXPECT_FALSE(panel.isRenameSheetPresented());
    // A tap at x 20 falls on the revealed action. It opens Rename, closes the row and chooses
    // nothing.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(panel.isRenameSheetPresented());
    EXPECT_EQ(row->swipeOffset(), 0.0);
    EXPECT_NE(vm.homePresetName(), QStringLiteral("p1"));
}

TEST_F(PresetPanel, APresetFileThatDisappearsOrTurnsUnreadableWhileShown)
{
    save("gone", "Gone");
    save("locked", "Locked");
    save("kept", "Kept");
    ViewModel vm(ColorScheme::dark);
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    ASSERT_EQ(panel.userDefinedRows().size(), 3);
    ASSERT_TRUE(QFile::remove(presetFile("gone")));
    // No permission bits at all, so the file is unreadable unless the tests run as root.
    ASSERT_TRUE(QFile::setPermissions(presetFile("locked"), QFileDevice::Permissions{}));

    // The rows still work until the library reloads: choosing one stores its name.
    QTest::mouseClick(panel.row("gone"), Qt::LeftButton);
    EXPECT_EQ(vm.homePresetName(), QStringLiteral("gone"));
    QTest::mouseClick(panel.row("locked"), Qt::LeftButton);
    EXPECT_EQ(vm.homePresetName(), QStringLiteral("locked"));

    // Announced as another program would announce it. The rows change only after the reload.
    platform::notify_post(PresetManager::kReloadPresetsNotification);
    const bool readable = QFile(presetFile("locked")).open(QIODevice::ReadOnly); // root reads anyway
    const QStringList expected = readable ? QStringList{"Kept", "Locked"} : QStringList{"Kept"};
    ASSERT_TRUE(waitUntil([&] { return titles(panel.userDefinedRows()) == expected; }));
    // The stored name no longer resolves: no row carries a check mark, and nothing failed.
    if (!readable) {
        EXPECT_EQ(panel.row("locked"), nullptr);
    }
    EXPECT_EQ(panel.row("kept")->checkmarkOpacity(), 0.0);
    // Owner read and write are restored on the file.
    QFile::setPermissions(presetFile("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(PresetPanel, ShowingThePageCentresTheSelectedRow)
{
    // Ids and titles are padded to two digits, so their order by name is also their numeric order.
    for (int i = 0; i < 60; ++i)
        save(QStringLiteral("p%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("Preset %1").arg(i, 2, 10, QChar(u'0')));
    ViewModel vm(ColorScheme::dark);
    vm.setHomePresetName("p40");
    library.reloadPresets();
    page = std::make_unique<PresetPanelView>(PanelTarget::homeScreen, &vm, &aboutTo, &library);
    page->resize(328, 403);
    page->show();
    // Centring follows layout, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return isCentred("p40"); })) << centring("p40");

    // Each appearance scrolls again.
    page->scrollArea()->verticalScrollBar()->setValue(0);
    page->hide();
    page->show();
    ASSERT_TRUE(waitUntil([&] { return isCentred("p40"); })) << centring("p40");
}

TEST_F(PresetPanel, PresetsThatArriveWhileTheListIsHiddenDoNotPushTheSelectedRowOutOfView)
{
    ViewModel vm(ColorScheme::dark);
    const QStringList builtIn = library.internalPresetNames();
    // The middle built-in preset can sit in the view's centre, which a row at either end of the
    // list could not.
    const QString selected = builtIn[builtIn.size() / 2];
    vm.setHomePresetName(selected);
    open(PanelTarget::homeScreen, vm);
    ASSERT_TRUE(waitUntil([&] { return isCentred(selected); })) << centring(selected);

    // As after sharing palettes: the rows come in while another page is shown.
    page->hide();
    // Sixty user presets arrive while the page is hidden. They go above the built-in section and
    // push the selected row down.
    for (int i = 0; i < 60; ++i)
        save(QStringLiteral("p%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("Preset %1").arg(i, 2, 10, QChar(u'0')));
    library.reloadPresets();
    // The rows are already built while the page is hidden.
    ASSERT_EQ(page->userDefinedRows().size(), 60);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return isCentred(selected); })) << centring(selected);
}

namespace {

// The darkest or lightest lightness of the text inside rect, whichever lies farther from the
// background at its top left corner.
int inkLightness(const QImage& image, const QRect& rect)
{
    // The top-left pixel stands for the background. With a background of 240 and pixels of 60 and
    // 200, the ink is 60, since |60 − 240| = 180 is larger than 40.
    const int background = QColor(image.pixel(rect.topLeft())).lightness();
    int ink = background;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const int lightness = QColor(image.pixel(x, y)).lightness();
            if (std::abs(lightness - background) > std::abs(ink - background))
                ink = lightness;
        }
    }
    return ink;
}

} // namespace

TEST_F(PresetPanel, TheContextMenuShowsDeleteOfAPresetInUseGreyedWithTheReason)
{
    WindowStyle::shared().setColorScheme(ColorScheme::light);
    save("p1", "Alpha");
    save("p2", "Beta");
    ViewModel vm(ColorScheme::light);
    vm.setHomePresetName("p1");
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);

    const QString reason = QStringLiteral("A preset in use cannot be deleted");
    // p1 is the home preset, so it is in use. p2 is not.
    for (const auto& [name, inUse] : {std::pair{"p1", true}, std::pair{"p2", false}}) {
        SCOPED_TRACE(name);
        // The menu is built without being shown, so its actions can be read and drawn off screen.
        std::unique_ptr<QMenu> menu = panel.row(name)->makeContextMenu();
        ASSERT_NE(menu, nullptr);
        QAction* rename = nullptr;
        QAction* remove = nullptr;
        QAction* why = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Rename"))
                rename = action;
            else if (action->text() == QStringLiteral("Delete"))
                remove = action;
            else if (action->text() == reason)
                why = action;
        }
        ASSERT_NE(rename, nullptr);
        ASSERT_NE(remove, nullptr);
        EXPECT_EQ(remove->isEnabled(), !inUse);
        // The reason appears only for a preset in use, and only as a disabled entry.
        EXPECT_EQ(why != nullptr, inUse);
        if (why) {
            EXPECT_FALSE(why->isEnabled());
        }

        // Greyed as drawn, not only in its flag.
        menu->adjustSize();
        const QImage image = menu->grab().toImage();
        const int renameInk = inkLightness(image, menu->actionGeometry(rename));
        const int removeInk = inkLightness(image, menu->actionGeometry(remove));
        if (inUse) {
            // In the light scheme, a greyed Delete is drawn at least 60 lightness levels lighter
            // than Rename. An enabled one stays within 10 of it.
            EXPECT_GT(removeInk, renameInk + 60);
        } else {
            EXPECT_NEAR(removeInk, renameInk, 10);
        }

        // Chosen anyway, a disabled Delete deletes nothing.
        if (inUse) {
            // The disabled action is triggered directly, and the file must still exist afterwards.
            remove->trigger();
            QCoreApplication::processEvents();
            EXPECT_TRUE(QFile::exists(presetFile(name)));
        }
    }
}

// Why an entry is refused is text to be read: at least 4.5 : 1 on the menu in both appearances,
// in the window style's text colour, while the refused entry above it stays faint.
TEST_F(PresetPanel, TheMenusReasonReadsInBothAppearances)
{
    save("p1", "Alpha");
    const QString reason = QStringLiteral("A preset in use cannot be deleted");
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const char* schemeName = scheme == ColorScheme::light ? "light" : "dark";
        SCOPED_TRACE(schemeName);
        WindowStyle::shared().setColorScheme(scheme);
        ViewModel vm(scheme);
        vm.setHomePresetName("p1");
        PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
        PresetRow* row = panel.row("p1");
        ASSERT_NE(row, nullptr);
        std::unique_ptr<QMenu> menu = row->makeContextMenu();
        QAction* why = nullptr;
        QAction* remove = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == reason)
                why = action;
            else if (action->text() == QStringLiteral("Delete"))
                remove = action;
        }
        ASSERT_NE(why, nullptr);
        ASSERT_NE(remove, nullptr);
        // Shown on screen, so the grab is the menu as it really draws in this scheme.
        menu->popup(row->mapToGlobal(row->rect().center()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
        // Saves a picture of the menu for each appearance when the variable names a folder.
        if (qEnvironmentVariableIsSet("VIVRA_UI_GRAB_DIR"))
            menu->grab().save(QDir(qEnvironmentVariable("VIVRA_UI_GRAB_DIR")).filePath(QStringLiteral("menu-reason-%1.png").arg(schemeName)));

        const QImage reasonImage = menu->grab(menu->actionGeometry(why)).toImage();
        // The commonest colour in the reason's rectangle is taken as its background, and the ink
        // is read against it.
        const QRgb background = commonest(reasonImage);
        const QRgb ink = inkOn(reasonImage, background);
        EXPECT_GE(contrast(ink, background), 4.5);
        EXPECT_TRUE(isNear(QColor(ink), WindowStyle::palette(scheme).color(QPalette::Active, QPalette::WindowText)))
            << QColor(ink).name().toStdString();
        // The refused Delete itself does not read as available.
        const QImage removeImage = menu->grab(menu->actionGeometry(remove)).toImage();
        // The refused Delete stays below 3 : 1 against its own background.
        EXPECT_LT(contrast(inkOn(removeImage, commonest(removeImage)), commonest(removeImage)), 3.0);
        // The reason is no entry: the keyboard passes it, and a click on it runs nothing.
        EXPECT_FALSE(why->isEnabled());
        menu->close();
    }
    WindowStyle::shared().setColorScheme(ColorScheme::light);
}

TEST_F(PresetPanel, TheRenameDialogIsAsWideAsItsTitleAndAName)
{
    save("a", "Alpha");
    ViewModel vm(ColorScheme::light);
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    panel.prepareRename("a");
    RenamePresetDialog* dialog = panel.renameDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QFont bold = dialog->font();
    bold.setBold(true);
    // The window title beside the title bar's buttons, and a name of some length in the field.
    EXPECT_GE(dialog->width(), QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) + RenamePresetDialog::kTitleBarRoom);
    // The field fits at least 24 average characters.
    EXPECT_GE(dialog->lineEdit()->width(), dialog->lineEdit()->fontMetrics().averageCharWidth() * 24);
    // All of the content shows.
    EXPECT_GE(dialog->height(), dialog->minimumSizeHint().height());
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // Every visible label that does not wrap must fit its whole text.
        if (label->isVisible() && !label->wordWrap()) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
        }
    }
}

// A preset of the machine-wide folder, seen by a user whose saves go to their own folder: listed,
// but neither Rename nor Delete is offered, and the row says why. Checked in a copy of the test run
// as another user when the tests run as root, whom no permission stops.
TEST_F(PresetPanel, APresetThisUserCannotChangeOffersNeitherRenameNorDeleteAndSaysWhy)
{
    using platform::testing::OtherUserRun;
    const QString root = platform::testing::sandboxPath() + "/machine";
    // Restores the folder to 0755 when the test ends, but only once the folder has been locked
    // down.
    std::optional<QScopeGuard<std::function<void()>>> reopen;
    // Only the starting process sets things up. The copy run as another user goes straight to the
    // checks.
    if (!OtherUserRun::isCopy()) {
        const QString wide = root + "/Library/Aurivane/Presets";
        ASSERT_TRUE(QDir().mkpath(wide));
        QFile file(QDir(wide).filePath("wide.plist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(VivraPresetUserDefined("wide", "Everyone's", {{0, 1, 0, 1}}).encode());
        file.close();
        // Root passes any permission, so the same test is re-run as another user with the shared
        // folder under the sandbox, and that copy's result is this test's result.
        if (::geteuid() == 0) {
            ASSERT_TRUE(OtherUserRun::letEveryoneReach(wide));
            QProcessEnvironment added;
            added.insert("VIVRA_JBROOT_PREFIX", root);
            const OtherUserRun::Result run = OtherUserRun::runCurrentTestAsOtherUser(added);
            EXPECT_TRUE(run.passed()) << run.output.toStdString();
            return;
        }
        // Read-only for everyone, so the user running the tests cannot change the shared folder.
        ASSERT_EQ(::chmod(QFile::encodeName(wide).constData(), 0555), 0);
        reopen.emplace([wide] { ::chmod(QFile::encodeName(wide).constData(), 0755); });
        // Points the shared presets path, used just below, into the sandbox's machine folder.
        qputenv("VIVRA_JBROOT_PREFIX", root.toUtf8());
    }
    const QString wideFile = QDir(ARVUserDefaults::sharedPresetsPath()).filePath("wide.plist");
    save("mine", "Mine");
    ViewModel vm(ColorScheme::light);
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    // Shared and own presets are listed together, sorted by title.
    EXPECT_EQ(titles(panel.userDefinedRows()), (QStringList{"Everyone's", "Mine"}));

    const QString reason = QStringLiteral("A shared preset can be changed only by the owner of the shared presets folder");
    for (const auto& [name, changeable] : {std::pair{"wide", false}, std::pair{"mine", true}}) {
        SCOPED_TRACE(name);
        PresetRow* row = panel.row(name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->isRenamable(), changeable);
        EXPECT_EQ(row->isDeletable(), changeable);
        EXPECT_EQ(row->renameRefusal(), changeable ? QString() : reason);
        EXPECT_EQ(row->deleteRefusal(), changeable ? QString() : reason);

        std::unique_ptr<QMenu> menu = row->makeContextMenu();
        ASSERT_NE(menu, nullptr);
        int reasons = 0;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Rename") || action->text() == QStringLiteral("Delete"))
                EXPECT_EQ(action->isEnabled(), changeable) << action->text().toStdString();
            else if (action->text() == reason)
                ++reasons;
        }
        // The reason is shown once for both refused entries.
        EXPECT_EQ(reasons, changeable ? 0 : 1) << "the reason once, under both";

        // Neither a drag to either side nor a key reaches Rename or Delete.
        if (!changeable) {
            // Drags from the row's middle, first to the left and then to the right.
            for (const int to : {20, 300}) {
                QTest::mousePress(row, Qt::LeftButton, {}, QPoint(160, 20));
                QTest::mouseMove(row, QPoint(to, 20));
                EXPECT_EQ(row->swipeOffset(), 0.0) << to;
                QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(to, 20));
            }
            row->setFocus();
            QTest::keyClick(row, Qt::Key_F2);
            EXPECT_FALSE(panel.isRenameSheetPresented());
            QTest::keyClick(row, Qt::Key_Delete);
            EXPECT_FALSE(panel.deletePreset(name));
            EXPECT_TRUE(QFile::exists(wideFile));
            EXPECT_NE(panel.row(name), nullptr);
        }
    }
    // A fresh model's home preset is unchanged, so none of the drags chose anything.
    EXPECT_EQ(vm.homePresetName(), "appleIntelligence") << "the drags chose nothing";
}

// The window does not wait for another program that saves presets: the rename says so at once,
// keeps the dialog and the file, and goes through once that program is done.
TEST_F(PresetPanel, ARenameWhileAnotherProgramSavesPresetsSaysSoAndChangesNothing)
{
    save("p1", "Alpha");
    ViewModel vm(ColorScheme::dark);
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    panel.prepareRename("p1");
    panel.renameDialog()->lineEdit()->setText("Gamma");
    {
        // Holds the preset folder lock as another program would, for this scope only.
        const PresetFolderLock otherProgram;
        ASSERT_TRUE(otherProgram.isHeld());
        QTest::mouseClick(panel.renameDialog()->renameButton(), Qt::LeftButton);
        // The rename fails at once, without waiting for the lock.
        EXPECT_TRUE(panel.renameDialog()->errorText().contains("another program is saving presets"))
            << panel.renameDialog()->errorText().toStdString();
        EXPECT_TRUE(panel.isRenameSheetPresented());
        EXPECT_EQ(readPresetFile("p1")->title(), "Alpha");
    }
    // The lock is released when the scope ends, and the same click now renames.
    QTest::mouseClick(panel.renameDialog()->renameButton(), Qt::LeftButton);
    EXPECT_FALSE(panel.isRenameSheetPresented());
    EXPECT_EQ(readPresetFile("p1")->title(), "Gamma");
}

// However the dialog is opened and however it was closed the time before, typing replaces the
// whole name and Return renames.
TEST_F(PresetPanel, EveryOpeningOfTheRenameDialogSelectsTheNameInTheFocusedField)
{
    save("p1", "Alpha");
    ViewModel vm(ColorScheme::light);
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    PresetRow* row = panel.row("p1");
    ASSERT_NE(row, nullptr);

    // Every opening is tried after every kind of closing: nine rounds in all.
    enum class Opening { f2, menu, swipe };
    enum class Closing { cancel, escape, returnKey };
    const auto openBy = [&](Opening opening) {
        switch (opening) {
        case Opening::f2:
            row->setFocus(Qt::TabFocusReason);
            QTest::keyClick(row, Qt::Key_F2);
            break;
        case Opening::menu: {
            std::unique_ptr<QMenu> menu = row->makeContextMenu();
            // The first entry of the menu is Rename.
            menu->actions().first()->trigger();
            break;
        }
        case Opening::swipe:
            QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 20));
            QTest::mouseMove(row, QPoint(120, 20));
            QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(120, 20));
            // After the rightward swipe, the tap at x 20 lands on the revealed Rename.
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 20));
            break;
        }
    };

    QString title = QStringLiteral("Alpha");
    int renames = 0;
    for (Closing closing : {Closing::cancel, Closing::escape, Closing::returnKey}) {
        for (Opening opening : {Opening::f2, Opening::menu, Opening::swipe}) {
            SCOPED_TRACE(testing::Message() << "opened by " << int(opening) << " after closing by " << int(closing));
            openBy(opening);
            RenamePresetDialog* dialog = panel.renameDialog();
            ASSERT_TRUE(dialog && dialog->isVisible());
            // Where the focus goes as the dialog's window becomes active.
            QWidget* focus = dialog->focusWidget();
            EXPECT_EQ(focus, dialog->lineEdit()) << (focus ? focus->metaObject()->className() : "none");
            // The whole current name is selected, so the typed text replaces it.
            EXPECT_EQ(dialog->lineEdit()->selectedText(), title);
            ASSERT_NE(focus, nullptr);
            switch (closing) {
            case Closing::cancel:
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
                break;
            case Closing::escape:
                QTest::keyClick(focus, Qt::Key_Escape);
                break;
            case Closing::returnKey:
                // Only Return renames. After Cancel or Escape, the expected title stays as it was.
                title = QStringLiteral("Name %1").arg(++renames);
                QTest::keyClicks(focus, title);
                QTest::keyClick(focus, Qt::Key_Return);
                break;
            }
            EXPECT_FALSE(dialog->isVisible());
            ASSERT_EQ(readPresetFile("p1")->title(), title);
            ASSERT_TRUE(waitUntil([&] { return row->title() == title; }));
        }
    }

    // Return does nothing while the field is empty.
    openBy(Opening::f2);
    // Backspace removes the selected name, leaving the field empty.
    QTest::keyClick(panel.renameDialog()->focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(panel.renameDialog()->focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(panel.renameDialog()->isVisible());
    EXPECT_EQ(readPresetFile("p1")->title(), title);
    panel.renameDialog()->reject();
}

// One row shows its actions at a time, and only until the person turns elsewhere.
TEST_F(PresetPanel, ASwipedRowClosesOnEscapeAPressElsewhereAScrollOrLeavingThePage)
{
    save("p1", "Alpha");
    save("p2", "Beta");
    save("p3", "Gamma");
    ViewModel vm(ColorScheme::light);
    vm.setHomePresetName("p3");
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
    PresetRow* alpha = panel.row("p1");
    PresetRow* beta = panel.row("p2");
    const auto swipe = [](PresetRow* row) {
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(row, QPoint(120, 20));
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(120, 20));
        // An ASSERT here only leaves the lambda. The caller carries on.
        ASSERT_EQ(row->swipeOffset(), double(PresetRow::kActionWidth));
    };

    swipe(alpha);
    // Opening a second row closes the first.
    swipe(beta);
    EXPECT_EQ(alpha->swipeOffset(), 0.0);

    // Escape wherever the focus is in the window.
    QTest::keyClick(panel.row("p3"), Qt::Key_Escape);
    EXPECT_EQ(beta->swipeOffset(), 0.0);

    swipe(alpha);
    QWidget* viewport = panel.scrollArea()->viewport();
    // A press in the list's viewport, away from the swiped row.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() / 2, viewport->height() - 4));
    EXPECT_EQ(alpha->swipeOffset(), 0.0);

    swipe(alpha);
    QScrollBar* bar = panel.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int before = bar->value();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    // Scrolls toward whichever end the bar can move to, so the value is sure to change.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, before > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    ASSERT_NE(bar->value(), before);
    EXPECT_EQ(alpha->swipeOffset(), 0.0);

    swipe(alpha);
    // Leaving the page and coming back closes the row.
    panel.hide();
    panel.show();
    EXPECT_EQ(alpha->swipeOffset(), 0.0);
    // Nothing was chosen, renamed or deleted on the way.
    EXPECT_EQ(vm.homePresetName(), QStringLiteral("p3"));
    EXPECT_FALSE(panel.isRenameSheetPresented());
    EXPECT_EQ(panel.userDefinedRows().size(), 3);
}

namespace {

// The menu open at the moment, if any: a context menu runs its own event loop while it shows.
QMenu* openMenu()
{
    // Null both when no popup is open and when the popup is not a menu.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Another program's `create-preset --replace-existing`: a preset of the same title under a new id,
// then the old file gone, each announced as that program announces it.
void replaceOutside(const QString& id, const QString& newId)
{
    const auto old = readPresetFile(id);
    ASSERT_TRUE(old);
    // The new id keeps the old title and colours. The file is saved first and announced before the
    // old one goes.
    VivraPresetUserDefined(newId, old->title(), old->colors()).saveUserPreset();
    platform::notify_post(PresetManager::kReloadPresetsNotification);
    deleteUserPresetFile(id);
    platform::notify_post(PresetManager::kReloadPresetsNotification);
}

// A right press on a control, or the Menu key on the focused one: the window hands the control
// a context menu request.
void requestMenu(QWidget* control, QContextMenuEvent::Reason reason)
{
    // The request is aimed at the control's centre, in both local and global coordinates.
    const QPoint at = control->rect().center();
    QContextMenuEvent request(reason, at, control->mapToGlobal(at));
    // sendEvent returns only once the control has handled the request. While a context menu shows,
    // that happens only after the menu closes, so the tests act on the open menu from timers.
    QCoreApplication::sendEvent(control, &request);
}

} // namespace

// A preset whose context menu is open is replaced or deleted by another program: the menu goes
// with its row, and the list shows what is on disk.
TEST_F(PresetPanel, APresetChangedOutsideWhileItsMenuIsOpenClosesTheMenu)
{
    enum class Opening { rightClick, menuKey };
    enum class Change { replaced, deleted };
    int round = 0;
    for (Opening opening : {Opening::rightClick, Opening::menuKey}) {
        for (Change change : {Change::replaced, Change::deleted}) {
            SCOPED_TRACE(testing::Message() << (opening == Opening::rightClick ? "right click" : "Menu key") << ", "
                                            << (change == Change::replaced ? "replaced" : "deleted"));
            // A new id each round (m1 to m4), because files from earlier rounds stay on disk.
            const QString id = QStringLiteral("m%1").arg(++round);
            const QString newId = id + QStringLiteral("r");
            save(id, QStringLiteral("Alpha %1").arg(round));
            ViewModel vm(ColorScheme::light);
            PresetPanelView& panel = open(PanelTarget::homeScreen, vm);
            QPointer<PresetRow> row = panel.row(id);
            ASSERT_NE(row, nullptr);
            // Every shown row except this one, plus the new id when the preset is replaced. The
            // list is sorted so it can be compared with the names on screen.
            QStringList expected;
            for (PresetRow* shown : panel.userDefinedRows()) {
                if (shown != row)
                    expected << shown->name();
            }
            if (change == Change::replaced)
                expected << newId;
            expected.sort();

            // While the menu runs its loop: the change, then a watch that the menu does not outlive
            // its row (and closes a menu that does, so that a fault fails the case, not hangs it).
            QPointer<QMenu> menu;
            bool menuOutlivedRow = false;
            QDeadlineTimer giveUp;
            QTimer watch;
            // Fires on every pass of the event loop, including the open menu's own loop. The first
            // pass that finds a menu makes the change and starts a five-second limit. Later passes
            // close the menu if it is still showing once its row is gone or the limit has passed.
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!menu) {
                    menu = openMenu();
                    if (!menu)
                        return;
                    giveUp.setRemainingTime(std::chrono::seconds(5));
                    if (change == Change::replaced)
                        replaceOutside(id, newId);
                    else {
                        deleteUserPresetFile(id);
                        platform::notify_post(PresetManager::kReloadPresetsNotification);
                    }
                    return;
                }
                if (menu && menu->isVisible() && (!row || giveUp.hasExpired())) {
                    menuOutlivedRow = true;
                    menu->close();
                }
            });
            watch.start(0);
            if (opening == Opening::rightClick) {
                requestMenu(row, QContextMenuEvent::Mouse);
            } else {
                row->setFocus(Qt::TabFocusReason);
                requestMenu(row, QContextMenuEvent::Keyboard);
            }
            // Reached only after the menu's loop has ended.
            watch.stop();
            // The QPointer turns null once the row is deleted.
            EXPECT_EQ(row, nullptr) << "the row went while its menu was open";
            EXPECT_FALSE(menuOutlivedRow);
            EXPECT_EQ(openMenu(), nullptr);
            ASSERT_TRUE(waitUntil([&] {
                QStringList names;
                for (PresetRow* shown : panel.userDefinedRows())
                    names << shown->name();
                names.sort();
                return names == expected;
            })) << expected.join(u' ').toStdString();
        }
    }
}

// Other programs save presets at any moment (the share target, the command line, another user):
// whatever the person does meanwhile with menus, swipes, renames and Delete, the window goes on,
// and ends showing what is on disk.
TEST_F(PresetPanel, PresetsReplacedEvery50MillisecondsWhileThePersonWorksTheList)
{
    constexpr int kPresets = 5;
    // Six kinds of action, six times each.
    constexpr int kRounds = 36;
    for (int i = 0; i < kPresets; ++i)
        save(QStringLiteral("s%1").arg(i), QStringLiteral("Preset %1").arg(i));
    ViewModel vm(ColorScheme::light);
    PresetPanelView& panel = open(PanelTarget::homeScreen, vm);

    // The other program replaces the presets on disk in turn, and adds one when few are left.
    const QDir folder(presetsDirectoryURL().toLocalFile());
    int replaces = 0;
    QTimer otherProgram;
    otherProgram.setInterval(50);
    QObject::connect(&otherProgram, &QTimer::timeout, [&] {
        // The folder's current files, sorted by name.
        const QStringList files = folder.entryList({QStringLiteral("*.plist")}, QDir::Files, QDir::Name);
        const QString newId = QStringLiteral("o%1").arg(++replaces);
        // With fewer than three files, a preset is added instead of one being replaced.
        if (files.size() < 3) {
            save(newId, QStringLiteral("Added %1").arg(replaces));
            platform::notify_post(PresetManager::kReloadPresetsNotification);
            return;
        }
        // Rotates through the files. With 7 replaces and 5 files, for example, it replaces the
        // file at index 2.
        replaceOutside(QFileInfo(files[replaces % files.size()]).completeBaseName(), newId);
    });
    otherProgram.start();

    // The person's part, on whichever user row is there at the time; a row may go at any event.
    const auto someRow = [&](int round) -> QPointer<PresetRow> {
        const QList<PresetRow*>& rows = panel.userDefinedRows();
        // Round-robin over whatever rows exist. Null when there are none, which skips the round's
        // action.
        return rows.isEmpty() ? nullptr : rows[round % rows.size()];
    };
    const auto at = [&](PresetRow* row, int x) { return row->mapTo(&panel, QPoint(x, row->height() / 2)); };
    // Chooses an entry of the menu open now once the other program has saved again, as a click.
    const auto chooseInMenuAfterAReplace = [&](const QString& entry) {
        // Parented to the panel and started at interval 0. It waits until a menu is open and
        // another save has happened, then clicks the named entry if it is enabled, or closes the
        // menu. Either way it deletes itself.
        auto* chooser = new QTimer(&panel);
        const int before = replaces;
        QObject::connect(chooser, &QTimer::timeout, [&, chooser, before, entry] {
            QMenu* menu = openMenu();
            if (!menu || replaces == before)
                return;
            chooser->deleteLater();
            for (QAction* action : menu->actions()) {
                if (action->text() == entry && action->isEnabled()) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    return;
                }
            }
            menu->close();
        });
        chooser->start(0);
        // Returned as a QPointer, so the caller can delete a timer that never fired, and deleting
        // one already gone is a null delete.
        return QPointer<QTimer>(chooser);
    };
    const auto finishRename = [&](int round, bool accept) {
        RenamePresetDialog* dialog = panel.renameDialog();
        // Does nothing when no dialog is showing, for example when the row went before the dialog
        // opened.
        if (!dialog || !dialog->isVisible())
            return;
        dialog->lineEdit()->setText(QStringLiteral("Renamed %1").arg(round));
        QTest::keyClick(dialog->lineEdit(), accept ? Qt::Key_Return : Qt::Key_Escape);
        if (dialog->isVisible())
            dialog->reject(); // the preset went meanwhile: the dialog says so and stays
    };

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int before = replaces;
        // Kept as a QPointer, so each later step can tell whether the row was deleted meanwhile.
        QPointer<PresetRow> row = someRow(round);
        if (row) {
            switch (round % 6) {
            case 0: { // right click, Delete
                QPointer<QTimer> chooser = chooseInMenuAfterAReplace(QStringLiteral("Delete"));
                requestMenu(row, QContextMenuEvent::Mouse);
                delete chooser.data();
                break;
            }
            case 1: { // Menu key, Rename
                QPointer<QTimer> chooser = chooseInMenuAfterAReplace(QStringLiteral("Rename"));
                row->setFocus(Qt::TabFocusReason);
                requestMenu(row, QContextMenuEvent::Keyboard);
                delete chooser.data();
                finishRename(round, true);
                break;
            }
            case 2: // swiped open, then Rename pressed once the other program has saved again
            case 3: { // the same towards Delete
                // Round type 2 drags right from x 20 to 120. Round type 3 drags left from 20 short
                // of the right edge to 120 short of it.
                const int x = round % 6 == 2 ? 120 : row->width() - 120;
                const int from = round % 6 == 2 ? 20 : row->width() - 20;
                // Sent through the window, so each event reaches whatever lies under the point,
                // even if the row has gone.
                QTest::mousePress(panel.windowHandle(), Qt::LeftButton, {}, at(row, from));
                if (row)
                    QTest::mouseMove(panel.windowHandle(), at(row, x));
                if (row)
                    QTest::mouseRelease(panel.windowHandle(), Qt::LeftButton, {}, at(row, x));
                // The test waits for another save before tapping the revealed action.
                waitUntil([&] { return replaces > before; });
                if (row)
                    QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, at(row, round % 6 == 2 ? 20 : row->width() - 20));
                finishRename(round, true);
                break;
            }
            case 4: // the Delete key
                row->setFocus(Qt::TabFocusReason);
                // Sent to the window, which passes the key to the focused widget.
                QTest::keyClick(panel.windowHandle(), Qt::Key_Delete);
                break;
            case 5: // F2, then a rename given up once the other program has saved again
                row->setFocus(Qt::TabFocusReason);
                QTest::keyClick(panel.windowHandle(), Qt::Key_F2);
                waitUntil([&] { return replaces > before; });
                finishRename(round, false);
                break;
            }
        }
        // No menu may be left open from the round.
        EXPECT_EQ(openMenu(), nullptr);
        // Each round waits for at least one save, which makes replaces reach kRounds or more.
        ASSERT_TRUE(waitUntil([&] { return replaces > before; }));
    }
    otherProgram.stop();

    // Settled: one row per preset on disk, each alive and in the list's layout.
    platform::settleNotificationsForTesting();
    library.reloadPresets();
    QStringList onDisk;
    for (const QString& file : folder.entryList({QStringLiteral("*.plist")}, QDir::Files))
        onDisk << QFileInfo(file).completeBaseName();
    QStringList shown;
    for (PresetRow* row : panel.userDefinedRows()) {
        shown << row->name();
        EXPECT_TRUE(row->isVisible()) << row->name().toStdString();
    }
    onDisk.sort();
    shown.sort();
    EXPECT_EQ(shown, onDisk);
    EXPECT_GE(replaces, kRounds);
}
