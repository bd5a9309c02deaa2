#pragma once

#include "VivraApp/PanelTarget.h"
#include "VivraApp/ViewModel.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class AboutToDo;
class EmptyHolder;
class HintHolder;
class PresetManager;
class PresetRow;
class QDialog;
class QScrollArea;
class QVBoxLayout;
class RenamePresetDialog;
class SectionHeader;

// The page on which the preset of one screen is chosen for the current appearance, and on which
// user-defined presets are renamed and deleted. Main thread only.
class PresetPanelView : public QWidget {
    Q_OBJECT

public:
    // vm is borrowed; setViewModel re-binds the page when the appearance changes. aboutTo and
    // presetManager default to the process's instances.
    PresetPanelView(PanelTarget target, ViewModel* vm, QWidget* parent = nullptr);
    PresetPanelView(PanelTarget target, ViewModel* vm, AboutToDo* aboutTo, PresetManager* presetManager, QWidget* parent = nullptr);
    ~PresetPanelView() override;

    PanelTarget target() const { return m_target; }
    ViewModel* viewModel() const { return m_vm; }
    void setViewModel(ViewModel* vm);

    // The stored name of this page's screen, and of both screens.
    QString selectedPresetName() const;
    QSet<QString> presetsInUse() const;
    // This page's tint: the accent of its screen's colours in the view model's appearance.
    QColor accentColor() const;

    // Stores name as this screen's preset; while the wallpaper is off, offers to switch it on.
    void selectPreset(const QString& name);
    // Why this user cannot rename or delete the user-defined preset name (another user's, or in
    // a folder they cannot change); empty when they can.
    QString changeRefusal(const QString& name) const;
    // Opens the rename dialog for a user-defined preset this user can change; other names do
    // nothing (a refused one says why).
    void prepareRename(const QString& name);
    // Saves the dialog's title under the preset's id. False, with the reason in the dialog, when
    // the title cannot be saved or the preset is gone.
    bool renamePreset();
    // Removes a user-defined preset that neither screen uses and this user can change; false when
    // refused or not found.
    bool deletePreset(const QString& name);
    // Centres the selected row when a scroll to it is pending (the page has just come on screen).
    void scrollToSelectedPresetIfNeeded();
    // Closes the row whose actions a swipe has revealed; one row is open at a time.
    void closeSwipedRow(bool animated = true);
    PresetRow* swipedRow() const;

    // What the page shows, for tests and the keyboard.
    QStringList sectionTitles() const;
    const QList<PresetRow*>& userDefinedRows() const { return m_userRows; }
    const QList<PresetRow*>& builtInRows() const { return m_builtInRows; }
    PresetRow* row(const QString& name) const;
    HintHolder* hintHolder() const { return m_hint; }
    EmptyHolder* emptyHolder() const { return m_empty; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The page's controls as the eye reads them, top to bottom: the keyboard's order.
    QList<QWidget*> focusChain() const;
    RenamePresetDialog* renameDialog() const;
    bool isRenameSheetPresented() const { return m_isRenameSheetPresented; }
    const std::optional<QString>& presetToRename() const { return m_presetToRename; }
    QString enteredPresetName() const { return m_enteredPresetName; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void rebuildUserRows();
    void refreshRows(bool animated);
    void refreshTint();
    void setIsRenameSheetPresented(bool presented);
    void moveFocus(PresetRow* from, int key);
    void swipeStarted(PresetRow* row);

signals:
    // The user-defined rows were made again; the keyboard's order may have changed.
    void focusChainChanged();

private:
    void connectRow(PresetRow* row);
    void refuse(PresetRow* row, const QString& reason);

    const PanelTarget m_target;
    QPointer<ViewModel> m_vm;
    AboutToDo* m_aboutTo;
    PresetManager* m_presetManager;

    std::optional<QString> m_presetToRename;
    QString m_enteredPresetName;
    bool m_isRenameSheetPresented = false;
    bool m_shouldScrollToSelectedPreset = false;

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<SectionHeader*> m_headers;
    HintHolder* m_hint = nullptr;
    EmptyHolder* m_empty = nullptr;
    QVBoxLayout* m_userLayout = nullptr;
    QVBoxLayout* m_builtInLayout = nullptr;
    QList<PresetRow*> m_userRows;
    QList<PresetRow*> m_builtInRows;
    QPointer<QDialog> m_renameDialog; // a RenamePresetDialog
    QPointer<PresetRow> m_swipedRow;
    QList<QMetaObject::Connection> m_vmConnections;
};
