#pragma once

#include "VivraAppUi/controls/PrimaryButtonStyle.h"

#include "platform/Binding.h"

class QGraphicsOpacityEffect;
class ViewModel;
class ZFCheckboxWrapper;

// A settings row: its title and, at the trailing edge, a check box bound to a Bool. The whole row
// takes the click (or Space) and toggles the value, and the box animates. Main thread only.
class Checkbox : public PrimaryButtonStyle {
    Q_OBJECT

public:
    static constexpr int kBoxSize = 28;
    // Between the row's edge, where its focus outline runs, and the title and box.
    static constexpr int kFocusPadding = 6;

    // The title is shown as given. vm is borrowed.
    Checkbox(const QString& title, platform::Binding<bool> isSelected, ViewModel* vm, QWidget* parent = nullptr);

    QString title() const { return text(); }
    ZFCheckboxWrapper* wrapper() const { return m_wrapper; }

    void setViewModel(ViewModel* vm);
    // The bound value changed elsewhere: the box follows without animation, unless the change is
    // this row's own toggle.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A title too long for the row's width wraps, and the row grows to hold it.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Where the title is drawn in a row of this size.
    QRect titleRect(const QRect& rect) const;

protected:
    void paintLabel(QPainter& painter, const QRect& rect) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void toggle();

    platform::Binding<bool> m_isSelected;
    ZFCheckboxWrapper* m_wrapper;
    QGraphicsOpacityEffect* m_boxOpacity;
    bool m_isToggling = false;
};
