#pragma once

#include "shared/DisplayMode.h"
#include "VivraApp/ViewModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AboutToDo;
class Checkbox;
class Divider;
class PanelViewModel;
class QScrollArea;
class QVBoxLayout;
class SectionHeader;
class ValuePicker;

// The settings page: display mode, switches and the render values of the current appearance.
// Every control writes straight into the view model's stored settings. Main thread only.
class MorePanelView : public QWidget {
    Q_OBJECT

public:
    // Inset of the dividers, 1 more from system 17 on.
    static constexpr double kDividerSpacing = 6;
    // Horizontal inset of every control.
    static constexpr double kElementSpacing = 16;
    // Space below the General group.
    static constexpr double kSectionSpacing = 3;
    // Space above each section header.
    static constexpr double kTopPadding = 18;
    // Space below the last control.
    static constexpr double kBottomPadding = 12;

    // Inset of the dividers on a system of this major version.
    static double dividerPadding(int majorSystemVersion);

    // vm and panelVM are borrowed; setViewModel re-binds the page when the appearance changes.
    // aboutTo defaults to the process's instance.
    MorePanelView(ViewModel* vm, PanelViewModel* panelVM, QWidget* parent = nullptr);
    MorePanelView(ViewModel* vm, PanelViewModel* panelVM, AboutToDo* aboutTo, QWidget* parent = nullptr);
    ~MorePanelView() override;

    ViewModel* viewModel() const { return m_vm; }
    void setViewModel(ViewModel* vm);

    ValuePicker* displayModePicker() const { return m_displayMode; }
    Checkbox* carPlayCheckbox() const { return m_carPlay; }
    Checkbox* lowPowerCheckbox() const { return m_lowPower; }
    // Opacity, Speed, BIAS, Noise, Transition Speed, Frame Limit, Render Scale.
    const QList<ValuePicker*>& renderPickers() const { return m_renderPickers; }
    ValuePicker* renderPicker(const QString& title) const;
    QString renderSectionTitle() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    // The page's controls as the eye reads them, top to bottom: the keyboard's order.
    QList<QWidget*> focusChain() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void displayModeChanged();
    QString renderTitle() const;

    QPointer<ViewModel> m_vm;
    PanelViewModel* m_panelVM;
    AboutToDo* m_aboutTo;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    SectionHeader* m_renderHeader = nullptr;
    ValuePicker* m_displayMode = nullptr;
    Checkbox* m_carPlay = nullptr;
    Checkbox* m_lowPower = nullptr;
    QList<ValuePicker*> m_renderPickers;
    QList<Divider*> m_dividers;
    QList<QMetaObject::Connection> m_vmConnections;
    DisplayMode m_lastDisplayMode = DisplayMode::both;
};
