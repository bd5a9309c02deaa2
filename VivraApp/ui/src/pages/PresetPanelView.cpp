/*
 * Lists built-in and user-defined presets for one screen, home or lock, in a scrolling page, marks
 * which presets are in use, and lets the user pick, rename and delete user presets. Built-in rows
 * are made once; user rows are rebuilt from the preset manager's names on each change, reusing
 * rows by name. refreshRows sets checkmark opacity and refusal texts from the view model's two
 * preset names, and refreshTint paints the page in this screen's accent. One swiped-open row is
 * tracked in m_swipedRow, with an application event filter closing it on Escape or outside
 * presses. A scroll also closes it. Rename reloads presets, saves under a non-blocking folder lock
 * and posts a reload notification; delete removes the file and reloads.
 */
#include "VivraAppUi/pages/PresetPanelView.h"

#include "panel/PageScroll_p.h"
#include "pages/PresetRow_p.h"
#include "pages/RenamePresetDialog_p.h"

#include "VivraAppUi/pages/EmptyHolder.h"
#include "VivraAppUi/pages/HintHolder.h"
#include "VivraAppUi/panel/PanelMetrics.h"
#include "VivraAppUi/panel/SectionHeader.h"

#include "VivraApp/AboutToDo.h"

#include "platform/Notify.h"

#include "shared/PresetFolderLock.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <QApplication>
#include <QPushButton>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A checked row of the other screen shows faintly.
constexpr double kSelectedCheckmarkOpacity = 1.0;
// Opacity of the checkmark on the preset the other screen uses.
constexpr double kOtherCheckmarkOpacity = 0.15;
constexpr int kHeaderBottomInset = 5;
constexpr int kSectionGap = 12;
constexpr int kListTopInset = 1;

// Titles are translated in the Presets context with the title itself as key; Qt returns the title
// unchanged when no translation exists.
QString shownTitle(const QString& title)
{
    const QByteArray key = title.toUtf8();
    return QCoreApplication::translate("Presets", key.constData());
}

// NUL or any Other_Control character counts, so a tab or a newline is rejected while ordinary
// letters pass.
bool hasControlCharacters(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() == 0 || c.category() == QChar::Other_Control;
    });
}

} // namespace

PresetPanelView::PresetPanelView(PanelTarget target, ViewModel* vm, QWidget* parent)
    : PresetPanelView(target, vm, &AboutToDo::shared(), &PresetManager::shared(), parent)
{
}

PresetPanelView::PresetPanelView(PanelTarget target, ViewModel* vm, AboutToDo* aboutTo, PresetManager* presetManager, QWidget* parent)
    : QWidget(parent)
    , m_target(target)
    , m_vm(vm)
    , m_aboutTo(aboutTo)
    , m_presetManager(presetManager)
{
    build();
    // A change of the manager's names rebuilds the user rows and refreshes marks without
    // animation.
    connect(m_presetManager, &PresetManager::userDefinedPresetNamesChanged, this, [this] {
        rebuildUserRows();
        refreshRows(false);
    });
    setViewModel(vm);
}

PresetPanelView::~PresetPanelView()
{
    // The rename dialog is parented to the window, not to this view, so it is deleted here; if it
    // is already gone the pointer is null and nothing is deleted.
    delete m_renameDialog.data();
}

void PresetPanelView::build()
{
    m_scroll = makePageScroll(this, Qt::ScrollBarAsNeeded);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, kListTopInset, 0, 0);
    m_column->setSpacing(0);
    auto addHeader = [&](const QString& title) {
        // The gap goes only between sections, never above the first header.
        if (!m_headers.isEmpty())
            m_column->addSpacing(kSectionGap);
        auto* header = new SectionHeader(title, content);
        m_headers << header;
        m_column->addWidget(header);
        m_column->addSpacing(kHeaderBottomInset);
    };

    // Only the lock-screen page gets its own header and the hint above the lists.
    if (m_target == PanelTarget::lockScreen) {
        addHeader(tr("Lock Screen"));
        m_hint = new HintHolder(content);
        m_column->addWidget(m_hint);
    }

    addHeader(tr("User-Defined Presets"));
    auto* userSection = new QWidget(content);
    m_userLayout = new QVBoxLayout(userSection);
    m_userLayout->setContentsMargins(0, 0, 0, 0);
    m_userLayout->setSpacing(0);
    // The empty holder is parented to the section, but rebuildUserRows puts it in the layout only
    // while there are no user rows.
    m_empty = new EmptyHolder(userSection);
    m_column->addWidget(userSection);

    addHeader(tr("Built-In Presets"));
    auto* builtInSection = new QWidget(content);
    m_builtInLayout = new QVBoxLayout(builtInSection);
    m_builtInLayout->setContentsMargins(0, 0, 0, 0);
    m_builtInLayout->setSpacing(0);
    for (const QString& name : m_presetManager->internalPresetNames()) {
        auto* row = new PresetRow(name, false, builtInSection);
        const auto preset = m_presetManager->lookupPreset(name);
        // A name the manager cannot look up gets an empty title.
        row->setTitle(preset ? shownTitle(preset->title()) : QString());
        connectRow(row);
        m_builtInLayout->addWidget(row);
        m_builtInRows << row;
    }
    m_column->addWidget(builtInSection);
    m_column->addStretch(1);
    setPageContent(m_scroll, content);
    rebuildUserRows();
    // The revealed actions belong to where the row was; a scroll leaves them behind.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { closeSwipedRow(); });
}

void PresetPanelView::connectRow(PresetRow* row)
{
    // Clicks select by name, which stays valid even if the row is later reused for the same name.
    connect(row, &QAbstractButton::clicked, this, [this, row] { selectPreset(row->name()); });
    connect(row, &PresetRow::focusMoveRequested, this, [this, row](int key) { moveFocus(row, key); });
    if (row->isUserDefined()) {
        connect(row, &PresetRow::swipeStarted, this, [this, row] { swipeStarted(row); });
        // Only user-defined rows can be swiped, renamed or deleted.
        connect(row, &PresetRow::renameRequested, this, &PresetPanelView::prepareRename);
        // By name: the delete reloads the list, which may free the row.
        connect(row, &PresetRow::deleteRequested, this, [this](const QString& name) {
            if (deletePreset(name))
                return;
            // A tooltip appears only when the row is still shown and reports itself as not
            // deletable.
            if (PresetRow* shown = this->row(name); shown && !shown->isDeletable())
                refuse(shown, shown->deleteRefusal());
        });
    }
}

void PresetPanelView::rebuildUserRows()
{
    const QStringList& names = m_presetManager->userDefinedPresetNames();
    // Titles of the loaded presets by id; the first of an id wins, as in a lookup.
    QHash<QString, QString> titles;
    titles.reserve(qsizetype(VivraPresetUserDefined::allCases().size()));
    for (const VivraPresetUserDefined& preset : VivraPresetUserDefined::allCases())
        if (!titles.contains(preset.id()))
            titles.insert(preset.id(), preset.title());

    // Rows are kept across reloads and only reordered, so a long list stays quick to refresh.
    QMultiHash<QString, PresetRow*> pool;
    for (PresetRow* row : std::as_const(m_userRows))
        pool.insert(row->name(), row);
    // Only layout items are deleted; the row widgets stay alive for reuse.
    while (m_userLayout->count() > 0)
        delete m_userLayout->takeAt(0);

    QWidget* section = m_userLayout->parentWidget();
    QList<PresetRow*> rows;
    rows.reserve(names.size());
    for (const QString& name : names) {
        PresetRow* row = nullptr;
        // Found rows are erased from the multi-hash, so two rows with the same name are each
        // reused once.
        if (auto it = pool.find(name); it != pool.end()) {
            row = it.value();
            pool.erase(it);
        } else {
            row = new PresetRow(name, true, section);
            connectRow(row);
        }
        const auto title = titles.constFind(name);
        // The title is found by the row name used as preset id; an unknown id gets an empty title.
        row->setTitle(title != titles.constEnd() ? shownTitle(*title) : QString());
        m_userLayout->addWidget(row);
        // New rows created under an already visible section stay hidden unless shown.
        row->show();
        rows << row;
    }
    // A row may be gone while its own signal is being handled (deleted from its menu).
    for (PresetRow* row : std::as_const(pool)) {
        row->hide();
        row->deleteLater();
    }
    m_userRows = rows;
    // The empty holder is visible and in the layout only while the list is empty.
    m_empty->setVisible(rows.isEmpty());
    if (rows.isEmpty())
        m_userLayout->addWidget(m_empty);

    const QList<QWidget*> chain = focusChain();
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // Emitted after every rebuild, even when the order did not change.
    emit focusChainChanged();
}

QList<QWidget*> PresetPanelView::focusChain() const
{
    QList<QWidget*> chain;
    // Above the rows, in the user-defined section while it is empty.
    if (m_userRows.isEmpty())
        chain << static_cast<QWidget*>(m_empty->inviteButton());
    // User rows come before built-in rows, matching the page.
    for (PresetRow* row : m_userRows + m_builtInRows)
        chain << row;
    return chain;
}

void PresetPanelView::setViewModel(ViewModel* vm)
{
    for (const auto& connection : std::as_const(m_vmConnections))
        disconnect(connection);
    m_vmConnections.clear();
    m_vm = vm;
    if (vm) {
        // Either screen's preset change matters, since both screens' presets are marked on every
        // page.
        for (auto changed : {&ViewModel::homePresetNameChanged, &ViewModel::lockPresetNameChanged})
            m_vmConnections << connect(vm, changed, this, [this] { refreshRows(true); });
        // Only this page's screen colours retint it.
        m_vmConnections << connect(vm, m_target == PanelTarget::homeScreen ? &ViewModel::homeDisplayColorsChanged
                                                                            : &ViewModel::lockDisplayColorsChanged,
                                   this, &PresetPanelView::refreshTint);
    }
    refreshTint();
    refreshRows(false);
}

QString PresetPanelView::selectedPresetName() const
{
    if (!m_vm)
        return {};
    return m_target == PanelTarget::homeScreen ? m_vm->homePresetName() : m_vm->lockPresetName();
}

QSet<QString> PresetPanelView::presetsInUse() const
{
    if (!m_vm)
        return {};
    // A single name when both screens use the same preset.
    return {m_vm->homePresetName(), m_vm->lockPresetName()};
}

QColor PresetPanelView::accentColor() const
{
    // Without a view model, the accent falls back to the palette's text colour.
    if (!m_vm)
        return palette().color(QPalette::WindowText);
    const auto& colors = m_target == PanelTarget::homeScreen ? m_vm->homeDisplayColors() : m_vm->lockDisplayColors();
    return m_vm->makeAccentColor(colors).toQColor();
}

void PresetPanelView::refreshTint()
{
    if (!m_vm)
        return;
    const QColor accent = accentColor();
    QPalette tinted = palette();
    // Children inherit these roles; EmptyHolder, for example, derives its invitation colour from
    // ButtonText.
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::Highlight, QPalette::Link})
        tinted.setColor(role, accent);
    setPalette(tinted);
    if (m_hint)
        m_hint->setColorScheme(m_vm->colorScheme());
    m_empty->setColorScheme(m_vm->colorScheme());
    // A slim scroll indicator in the tint, clear of the list's top edge.
    const QString indicator = QStringLiteral("rgba(%1, %2, %3, 40%)").arg(accent.red()).arg(accent.green()).arg(accent.blue());
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 8px 2px 2px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(indicator));
}

void PresetPanelView::refreshRows(bool animated)
{
    const QString selected = selectedPresetName();
    const QSet<QString> inUse = presetsInUse();
    // Opacity is 0 for presets no screen uses, 1.0 for this screen's preset and 0.15 for the
    // other's. The delete refusal is the change refusal if any, otherwise the in-use text,
    // otherwise empty.
    auto apply = [&](PresetRow* row) {
        double opacity = 0;
        if (inUse.contains(row->name()))
            opacity = row->name() == selected ? kSelectedCheckmarkOpacity : kOtherCheckmarkOpacity;
        row->setCheckmarkOpacity(opacity, animated);
        const QString changeRefused = row->isUserDefined() ? changeRefusal(row->name()) : QString();
        row->setRefusals(changeRefused, !changeRefused.isEmpty() ? changeRefused
                                            : inUse.contains(row->name()) ? tr("A preset in use cannot be deleted")
                                                                          : QString());
    };
    for (PresetRow* row : std::as_const(m_userRows))
        apply(row);
    for (PresetRow* row : std::as_const(m_builtInRows))
        apply(row);
}

void PresetPanelView::selectPreset(const QString& name)
{
    if (!m_vm)
        return;
    if (m_target == PanelTarget::homeScreen) {
        m_vm->setHomePresetName(name);
        m_vm->reloadHomeDisplayColors();
    } else {
        m_vm->setLockPresetName(name);
        m_vm->reloadLockDisplayColors();
    }
    // The ready-to-do flag is raised only when the view model is not enabled.
    if (m_vm->isEnabled())
        return;
    m_aboutTo->setIsReadyToDo(true);
}

QString PresetPanelView::changeRefusal(const QString& name) const
{
    // Maps the access level to a refusal text; changeable presets yield an empty string.
    switch (userPresetAccess(name)) {
    case PresetAccess::readOnlyFolder:
        return tr("A shared preset can be changed only by the owner of the shared presets folder");
    case PresetAccess::otherUsersFile:
        return tr("Another user's preset can be changed only by that user");
    case PresetAccess::changeable:
        break;
    }
    return {};
}

void PresetPanelView::prepareRename(const QString& name)
{
    const auto preset = m_presetManager->lookupPreset(name);
    // Only user-defined presets are renamed; built-in or missing ones return silently.
    if (!dynamic_cast<const VivraPresetUserDefined*>(preset.get()))
        return;
    if (const QString refusal = changeRefusal(name); !refusal.isEmpty()) {
        if (PresetRow* shown = row(name))
            refuse(shown, refusal);
        return;
    }
    // The dialog opens prefilled with the current title.
    m_enteredPresetName = preset->title();
    m_presetToRename = name;
    setIsRenameSheetPresented(true);
}

void PresetPanelView::setIsRenameSheetPresented(bool presented)
{
    m_isRenameSheetPresented = presented;
    if (!presented) {
        if (m_renameDialog)
            m_renameDialog->hide();
        return;
    }
    if (!m_renameDialog) {
        // Created lazily once, modal to its window, and reused for each rename.
        auto* dialog = new RenamePresetDialog(window());
        dialog->setWindowModality(Qt::WindowModal);
        connect(dialog, &RenamePresetDialog::renameRequested, this, [this](const QString& text) {
            m_enteredPresetName = text;
            // The dialog closes only on success; a failure leaves it open showing the error.
            if (renamePreset())
                setIsRenameSheetPresented(false);
        });
        // Closing the dialog by any means clears the presented flag.
        connect(dialog, &QDialog::finished, this, [this] { m_isRenameSheetPresented = false; });
        m_renameDialog = dialog;
    }
    renameDialog()->setText(m_enteredPresetName);
    m_renameDialog->open();
}

bool PresetPanelView::renamePreset()
{
    // An empty name or no rename target fails without a message.
    if (m_enteredPresetName.isEmpty() || !m_presetToRename)
        return false;
    auto fail = [this](const QString& message) {
        if (m_renameDialog)
            renameDialog()->showError(message);
        return false;
    };
    // A title with control characters would not survive a round trip through the file.
    if (hasControlCharacters(m_enteredPresetName))
        return fail(tr("A preset name cannot contain control characters."));
    const auto renameFailed = [&](const PresetFileError& error) {
        return fail(tr("The preset could not be renamed: %1").arg(QString::fromStdString(error.what())));
    };
    // Tried without waiting: a save of another program must not freeze the window.
    std::optional<PresetFolderLock> lock;
    try {
        // Constructing the lock throws when the folder is busy, which ends the rename with an
        // error instead of waiting.
        lock.emplace(PresetFolderLock::kNoWait);
    } catch (const PresetFileError& error) {
        return renameFailed(error);
    }
    // The file may have gone or changed since the list was shown; rename what is on disk now.
    m_presetManager->reloadPresets();
    const auto preset = m_presetManager->lookupPreset(*m_presetToRename);
    const auto* userDefined = dynamic_cast<const VivraPresetUserDefined*>(preset.get());
    if (!userDefined)
        return fail(tr("This preset no longer exists."));
    if (const QString refusal = changeRefusal(*m_presetToRename); !refusal.isEmpty())
        return fail(refusal);
    try {
        // A new preset with the same id and colours but the entered title is saved.
        VivraPresetUserDefined(userDefined->id(), m_enteredPresetName, userDefined->colors()).saveUserPreset();
    } catch (const PresetFileError& error) {
        return renameFailed(error);
    }
    // Posted only after a successful save.
    platform::notify_post(PresetManager::kReloadPresetsNotification);
    return true;
}

bool PresetPanelView::deletePreset(const QString& name)
{
    // Never the preset of either screen: a screen left without its preset would show no colours.
    if (presetsInUse().contains(name) || !changeRefusal(name).isEmpty())
        return false;
    // A name that does not parse as a user preset is refused.
    const auto preset = VivraPresetUserDefined::fromRawValue(name);
    if (!preset)
        return false;
    try {
        // A failed file deletion is only logged; the reload still runs and true is returned, so no
        // refusal tooltip appears.
        deleteUserPresetFile(preset->id());
    } catch (const PresetFileError& error) {
        // The list shows what is on disk after the reload.
        qWarning("%s", error.what());
    }
    m_presetManager->reloadPresets();
    return true;
}

void PresetPanelView::refuse(PresetRow* row, const QString& reason)
{
    QToolTip::showText(row->mapToGlobal(row->rect().center()), reason, row);
}

RenamePresetDialog* PresetPanelView::renameDialog() const
{
    // The cast holds because only a RenamePresetDialog is ever stored in m_renameDialog.
    return static_cast<RenamePresetDialog*>(m_renameDialog.data());
}

PresetRow* PresetPanelView::row(const QString& name) const
{
    // User rows are searched first, so if a name appears in both lists the user row wins.
    for (PresetRow* row : m_userRows) {
        if (row->name() == name)
            return row;
    }
    for (PresetRow* row : m_builtInRows) {
        if (row->name() == name)
            return row;
    }
    return nullptr;
}

QStringList PresetPanelView::sectionTitles() const
{
    QStringList titles;
    for (SectionHeader* header : m_headers)
        titles << header->title();
    return titles;
}

void PresetPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag is set on each show and cleared only once the selected row is found.
    m_shouldScrollToSelectedPreset = true;
    // After the layouts have settled, so that the row's place is known.
    QTimer::singleShot(0, this, &PresetPanelView::scrollToSelectedPresetIfNeeded);
}

void PresetPanelView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaving the page closes the row; coming back finds it closed.
    closeSwipedRow(false);
}

void PresetPanelView::swipeStarted(PresetRow* row)
{
    if (m_swipedRow && m_swipedRow != row)
        m_swipedRow->closeSwipe();
    // The filter is installed once, when the first row opens, and removed in closeSwipedRow.
    if (!m_swipedRow)
        qApp->installEventFilter(this); // Escape and presses elsewhere, while a row is open
    m_swipedRow = row;
}

PresetRow* PresetPanelView::swipedRow() const
{
    return m_swipedRow;
}

void PresetPanelView::closeSwipedRow(bool animated)
{
    if (!m_swipedRow)
        return;
    qApp->removeEventFilter(this);
    // The pointer is cleared before closing, so re-entrant calls see no open row.
    PresetRow* row = m_swipedRow;
    m_swipedRow = nullptr;
    row->closeSwipe(animated);
}

bool PresetPanelView::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_swipedRow) {
        qApp->removeEventFilter(this); // the row went with a reload
        return QWidget::eventFilter(watched, event);
    }
    if (!watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Only key presses, mouse presses and touch starts matter; all other events pass through.
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::TouchBegin)
        return QWidget::eventFilter(watched, event);
    // The row closed itself (its action ran, or Escape reached it first): nothing left to close.
    if (m_swipedRow->swipeOffset() == 0) {
        closeSwipedRow(false);
        return QWidget::eventFilter(watched, event);
    }
    auto* widget = static_cast<QWidget*>(watched);
    switch (type) {
    case QEvent::KeyPress:
        // Escape closes the row only for widgets in this view's window, and the key is consumed.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && widget->window() == window()) {
            closeSwipedRow();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        // The open row's own press runs its action or closes it; any other press closes it.
        if (widget != m_swipedRow && !m_swipedRow->isAncestorOf(widget))
            closeSwipedRow();
        break;
    default:
        break;
    }
    // Presses are never consumed, so the pressed widget still receives them.
    return QWidget::eventFilter(watched, event);
}

void PresetPanelView::scrollToSelectedPresetIfNeeded()
{
    if (!m_shouldScrollToSelectedPreset)
        return;
    PresetRow* selected = row(selectedPresetName());
    if (!selected)
        return;
    m_shouldScrollToSelectedPreset = false;
    QWidget* content = m_scroll->widget();
    settlePageContent(m_scroll);
    // With a row centre at 900 and a viewport 400 high, the scroll value becomes 700, clamped to
    // the bar's range.
    const int center = selected->mapTo(content, QPoint(0, selected->height() / 2)).y();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    bar->setValue(std::clamp(center - m_scroll->viewport()->height() / 2, bar->minimum(), bar->maximum()));
    // Keyboard users land on the selected row; it shows its focus once a key is used.
    QWidget* focus = QApplication::focusWidget();
    // Focus moves only when nothing visible holds it, so it is not taken from another control.
    if (isVisible() && (!focus || !focus->isVisible()))
        selected->setFocus(Qt::OtherFocusReason);
}

void PresetPanelView::moveFocus(PresetRow* from, int key)
{
    const QList<PresetRow*> rows = m_userRows + m_builtInRows;
    const qsizetype index = rows.indexOf(from);
    if (index < 0 || rows.isEmpty())
        return;
    const int rowHeight = std::max(1, from->height());
    // A page is the number of rows that fit, less one, and at least one; a 500-pixel viewport with
    // 44-pixel rows gives 10.
    const qsizetype page = std::max<qsizetype>(1, m_scroll->viewport()->height() / rowHeight - 1);
    qsizetype next = index;
    switch (key) {
    case Qt::Key_Up:
        next = index - 1;
        break;
    case Qt::Key_Down:
        next = index + 1;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = rows.size() - 1;
        break;
    case Qt::Key_PageUp:
        next = index - page;
        break;
    case Qt::Key_PageDown:
        next = index + page;
        break;
    default:
        return;
    }
    // Moves past either end stop there, so Up on the first row keeps it focused.
    next = std::clamp<qsizetype>(next, 0, rows.size() - 1);
    PresetRow* target = rows[next];
    target->setFocus(Qt::TabFocusReason);
    // A margin of one row height also brings the neighbouring row into view.
    m_scroll->ensureWidgetVisible(target, 0, target->height());
}
