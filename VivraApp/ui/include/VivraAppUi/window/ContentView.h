#pragma once

#include "VivraApp/ViewModel.h"

#include "platform/Application.h"
#include "platform/PersistentSystemOverlays.h"

#include <QWidget>

#include <memory>
#include <optional>

class AboutToDo;
class BackgroundView;
class BackgroundWrapper;
class PanelView;
class PanelViewModel;

// The application's window: black, the live preview, the press layer and the control panel, all
// bound to one ViewModel of the current appearance. A new appearance gives a new ViewModel, and
// every view is bound to it. Going inactive saves the preferences and tells the home screen. The
// system overlays are asked to show while a confirmation is pending and to hide otherwise.
class ContentView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kDefaultSize{390, 844};
    static constexpr QSize kMinimumSize{320, 568};

    // aboutTo and panelVM default to the shared instances; both are borrowed.
    explicit ContentView(ViewModel::ColorScheme colorScheme, AboutToDo* aboutTo = nullptr, PanelViewModel* panelVM = nullptr,
                         QWidget* parent = nullptr);
    ~ContentView() override;

    ViewModel* viewModel() const { return m_vm.get(); }
    BackgroundView* backgroundView() const { return m_background; }
    BackgroundWrapper* backgroundWrapper() const { return m_wrapper; }
    PanelView* panelView() const { return m_panel; }

    // A new evaluation for colorScheme: a new ViewModel for every view.
    void setColorScheme(ViewModel::ColorScheme colorScheme);

    // Runs on every change of the scene phase.
    static void handleScenePhaseChange(platform::Application::State phase);

    // Where the window opens on a screen with the free area available, inside the frame the
    // window manager draws: the phone's size where it fits, else shorter and narrower down to the
    // minimum size, centred in the area.
    static QRect openingGeometry(const QRect& available, const QMargins& frame);
    // Sizes and places the window inside its screen's free area before it is shown, and again
    // once the window manager's frame is known, should the frame push it past the area's edge.
    void placeOnScreen();

signals:
    // The first frame of the window has been painted.
    void firstFramePainted();
    // The window was closed; confirming: a pending switch is going through and ends the
    // application itself.
    void closed(bool confirming);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    void requestSystemOverlays();

    std::unique_ptr<ViewModel> m_vm;
    AboutToDo* m_aboutTo;
    PanelViewModel* m_panelVM;
    BackgroundView* m_background;
    BackgroundWrapper* m_wrapper;
    PanelView* m_panel;
    bool m_painted = false;
    bool m_placingOnScreen = false; // until the frame is known
    std::optional<platform::PersistentSystemOverlays::Visibility> m_systemOverlays; // last asked for
};
