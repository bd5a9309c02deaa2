#pragma once

#include "platform/Binding.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AboutToDo;
class QLabel;
class QSlider;
class SpringValue;
class ValueLabel;
class ViewModel;

// A titled slider with the value's label. The slider moves in whole steps between minimal and
// maximal; the label is the text provider's text of the value, or how far along the range the
// value lies as a percentage. The slider changes by dragging, and by keys once focused, never by
// the wheel, which scrolls the page. Editing while the wallpaper is off offers to switch it on.
// Main thread only.
class ValuePicker : public QWidget {
    Q_OBJECT

public:
    using TextProvider = std::function<QString(double)>;

    // Between the picker's edge, where its focus outline runs, and its title and slider.
    static constexpr int kFocusPadding = 6;

    // The value label's spring: response 0.15 s, damping fraction 0.85.
    static constexpr double kLabelResponse = 0.15;
    static constexpr double kLabelDampingFraction = 0.85;

    // vm and aboutTo are borrowed; minimal must not exceed maximal; steps is at least 1.
    ValuePicker(ViewModel* vm, AboutToDo* aboutTo, const QString& title, double minimal, double maximal,
                platform::Binding<double> value, int steps, TextProvider textProvider = {}, QWidget* parent = nullptr);
    ~ValuePicker() override;

    // (value − minimal) / (maximal − minimal) × 100, truncated towards zero, and "%".
    static QString percentText(double value, double minimal, double maximal);
    // The slider step nearest to value, and the value of a step.
    static int stepOf(double value, double minimal, double maximal, int steps);
    static double valueOfStep(int step, double minimal, double maximal, int steps);

    QString title() const;
    double minimal() const { return m_minimal; }
    double maximal() const { return m_maximal; }
    int steps() const { return m_steps; }
    // The label for the bound value as it is now.
    QString labelText() const;
    // What the value label shows (its latest text).
    QString shownLabelText() const;
    QSlider* slider() const { return m_slider; }

    void setViewModel(ViewModel* vm);
    // Reads the bound value again (it changed elsewhere).
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sliderMovedTo(int step);
    void armConfirmationIfDisabled();

    QPointer<ViewModel> m_vm;
    AboutToDo* m_aboutTo;
    const double m_minimal;
    const double m_maximal;
    platform::Binding<double> m_value;
    const int m_steps;
    TextProvider m_textProvider;
    QLabel* m_title;
    ValueLabel* m_label;
    QSlider* m_slider;
    QString m_percentText;
    bool m_isSyncing = false;
};
