#pragma once

#include "VivraApp/OpenURL.h"
#include "VivraApp/ViewModel.h"
#include "VivraAppUi/overlay/AboutToDoView.h"
#include "VivraAppUi/panel/PanelRootPage.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class AboutToDo;
class FootnoteView;
class MorePanelView;
class NavigationStack;
class PanelBottomBar;
class PanelCard;
class PanelViewModel;
class PresetPanelView;
class QGraphicsOpacityEffect;
class SpringColor;
class SpringValue;
class SwitcherView;
class TransparentNavigationDelegate;

// The control panel floating over the preview: the switcher bar, the card with its pages and
// bottom bar, and the footnote, stacked in the middle of the window; behind them, at the bottom,
// the confirmation hint while a confirmation is pending. It fades out while the background is held
// or a snapshot is taken, and receives the application's links.
class PanelView : public QWidget {
    Q_OBJECT

public:
    using Spacing = PanelRootPage::Spacing;

    static constexpr int kStackSpacing = 10;

    // aboutTo, panelVM and vm are borrowed; the panel keeps navigationDelegate alive.
    PanelView(std::unique_ptr<TransparentNavigationDelegate> navigationDelegate, AboutToDo* aboutTo, PanelViewModel* panelVM,
              ViewModel* vm, Spacing spacing = {}, QWidget* parent = nullptr);
    ~PanelView() override;

    // A new evaluation: the newest delegate and ViewModel replace the old ones.
    void setNavigationDelegate(std::unique_ptr<TransparentNavigationDelegate> navigationDelegate);
    void setViewModel(ViewModel* vm);
    ViewModel* viewModel() const { return m_vm; }

    // Every link the application is opened with; done hears how it went (see handleOpenURL).
    void openURL(const QUrl& url, OpenURLDone done = {});

    SwitcherView* switcherView() const { return m_switcher; }
    PanelCard* card() const { return m_card; }
    NavigationStack* navigationStack() const { return m_nav; }
    PanelBottomBar* bottomBar() const { return m_bar; }
    FootnoteView* footnoteView() const { return m_footnote; }
    PanelRootPage* rootPage() const { return m_root; }
    PresetPanelView* lockPresetPage() const { return m_lockPage; }
    PresetPanelView* homePresetPage() const { return m_homePage; }
    MorePanelView* morePage() const { return m_morePage; }
    // The confirmation hint while one is pending, else null.
    AboutToDoView* aboutToDoView() const { return m_overlay; }
    QWidget* panelStack() const { return m_stack; }

    // What is shown, as opacities after their springs (1 shown, 0 gone).
    double panelOpacity() const;
    double panelStackOpacity() const;
    bool isFootnoteShown() const;
    bool isRespringShown() const;
    // The panel stack's tint as it is drawn now: the home accent, after its spring.
    QColor tintColor() const;
    // Whether widget lies in a part of the panel that is gone or going from sight (the stack
    // while a switch waits for confirmation, everything while the background is held or a
    // snapshot taken): the keyboard passes over it.
    bool isOutOfSight(const QWidget* widget) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    void refreshColors();
    void applyTint();
    void refreshVisibility();
    void syncNavigation();
    void syncOverlay();
    void rootPanelChanged();
    void applyOpacities();
    void refreshFocusChain();
    bool isFocusOn(const QWidget* page) const;
    void carryFocus(QWidget* from, QWidget* to);
    void keepFocusInSight();

    std::unique_ptr<TransparentNavigationDelegate> m_navigationDelegate;
    AboutToDo* m_aboutTo;
    PanelViewModel* m_panelVM;
    QPointer<ViewModel> m_vm;
    const Spacing m_spacing;

    QWidget* m_stack;
    SwitcherView* m_switcher;
    PanelCard* m_card;
    NavigationStack* m_nav;
    PanelBottomBar* m_bar;
    FootnoteView* m_footnote;
    PanelRootPage* m_root;
    PresetPanelView* m_lockPage;
    PresetPanelView* m_homePage;
    MorePanelView* m_morePage;
    QPointer<AboutToDoView> m_overlay;
    QPointer<AboutToDoView> m_leavingOverlay;
    QPointer<QWidget> m_focusBeforeHiding; // in the stack, given back when the stack returns
    QGraphicsOpacityEffect* m_stackEffect;

    SpringValue* m_panelOpacity;   // whole panel: held background, snapshot
    SpringValue* m_stackOpacity;   // panel stack: hidden while isAboutToDo
    SpringValue* m_overlayOpacity; // the hint's entrance and exit
    SpringValue* m_navHeight;
    SpringValue* m_footnoteShown;
    SpringValue* m_rootness;
    SpringValue* m_respringShown;
    SpringColor* m_homeTint;

    QList<QMetaObject::Connection> m_vmConnections;
    bool m_appeared = false;
    bool m_lastIsInRootPanel = true;
};
