#pragma once

#include "VivraApp/PanelTarget.h"
#include "VivraApp/ViewModel.h"

#include <QAbstractButton>
#include <QPointer>

class ColorDotsView;
class PanelViewModel;
class QLabel;

// A row of the panel's root page: the screen's name, and the title and colours of the preset it
// shows in the current appearance, tinted with the accent of those colours. A click asks the
// panel for that screen's preset list.
class PresetPicker : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kTitleWidth = 200;
    // Between the row's edge, where its focus outline runs, and its content.
    static constexpr int kFocusPadding = 6;

    // panelVM and vm are borrowed.
    PresetPicker(PanelTarget target, PanelViewModel* panelVM, ViewModel* vm, QWidget* parent = nullptr);

    PanelTarget target() const { return m_target; }
    void setViewModel(ViewModel* vm);

    ViewModel::ColorList targetDisplayColors() const;
    QString presetTitle() const;
    platform::PlatformColor accentColor() const;

    QLabel* nameLabel() const { return m_name; }
    QLabel* titleLabel() const { return m_title; }
    ColorDotsView* dotsView() const { return m_dots; }

    QSize sizeHint() const override;

public slots:
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void requestPresetList();
    void refreshTitleText();

    const PanelTarget m_target;
    PanelViewModel* m_panelVM;
    QPointer<ViewModel> m_vm;
    QLabel* m_name;
    QLabel* m_title;
    ColorDotsView* m_dots;
    QMetaObject::Connection m_connections[3];
};
