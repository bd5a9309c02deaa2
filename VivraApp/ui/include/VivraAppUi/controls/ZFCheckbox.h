#pragma once

#include "platform/PlatformColor.h"

#include <QAbstractButton>
#include <QPolygonF>

class SpringValue;

// A round check box: a ring that morphs into a check mark. Two strokes start at the check mark's
// vertex; each is an arm of the mark followed by an arc of the ring, and showing a different
// stretch of each stroke draws either the mark or the ring. The property setters only store their
// value; the next setSelected or layout applies them. Main thread only.
class ZFCheckbox : public QAbstractButton {
    Q_OBJECT

public:
    // The two strokes for a control of the given bounds: their points in drawing order (the vertex
    // first), and the circle they lie on.
    struct Geometry {
        QPolygonF line1; // short arm, then the lower arc
        QPolygonF line2; // long arm, then the upper arc
        QPointF center;
        QPointF vertex;
        double radius = 0;
    };
    static Geometry makeGeometry(const QRectF& bounds, double lineWidth);
    // The part of polyline between the fractions start and end of its length.
    static QPolygonF trimmed(const QPolygonF& polyline, double start, double end);

    // What each stroke shows in one state: the stretch of its length and its colour.
    struct StrokeState {
        double line1Start;
        double line1End;
        double line2Start;
        double line2End;
    };
    static constexpr StrokeState kSelectedStrokes{0, 0.08, 0, 0.28};
    static constexpr StrokeState kUnselectedStrokes{0.2, 1, 0.41, 1};

    explicit ZFCheckbox(QWidget* parent = nullptr);
    ~ZFCheckbox() override;

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double lineWidth) { m_lineWidth = lineWidth; }
    const platform::PlatformColor& lineColor() const { return m_lineColor; }
    void setLineColor(const platform::PlatformColor& color) { m_lineColor = color; }
    const platform::PlatformColor& lineBackgroundColor() const { return m_lineBackgroundColor; }
    void setLineBackgroundColor(const platform::PlatformColor& color) { m_lineBackgroundColor = color; }
    double animateDuration() const { return m_animateDuration; }
    void setAnimateDuration(double seconds) { m_animateDuration = seconds; }

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setSelected(selected, false); }
    // Animated changes take animateDuration seconds.
    void setSelected(bool selected, bool animated);

    // Where the strokes are now: 0 is the ring, 1 the check mark; in between while animating.
    double progress() const;
    bool isAnimating() const;
    // The strokes have paths once the control has been laid out.
    bool hasPaths() const { return !m_geometry.line1.isEmpty(); }
    const Geometry& strokeGeometry() const { return m_geometry; }
    // The stretches and colour the strokes show at the current progress.
    StrokeState strokes() const;
    QColor strokeColor() const;

    QSize sizeHint() const override;

signals:
    // The user toggled the control; sent before clicked().
    void valueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void nextCheckState() override;

private:
    void setup();
    void layoutStrokes();

    double m_lineWidth = 0;
    platform::PlatformColor m_lineColor;
    platform::PlatformColor m_lineBackgroundColor;
    double m_animateDuration = 0;
    Geometry m_geometry;
    SpringValue* m_progress = nullptr;
    double m_springResponse = 0;
};
