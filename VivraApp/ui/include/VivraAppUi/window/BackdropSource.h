#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

#include <optional>

#include "Glowmesh/MulticolorGradientView.h"
class QWidget;

// What frosted panes show through: a small, blurred copy of the live preview's latest frame. The
// copy is refreshed at most kRefreshInterval apart, from frames the preview has drawn anyway, so
// the panes never blur at full size and cost nothing while the preview stands still.
// Main thread only.
class BackdropSource : public QObject {
    Q_OBJECT

public:
    static constexpr int kRefreshIntervalMs = 100;
    // The copy is this many times smaller than the preview.
    static constexpr int kDownscale = 8;

    // The process's one preview.
    static BackdropSource& shared();

    // The gradient whose frames are copied; null for none. Borrowed.
    void setSource(MulticolorGradientView* view);
    MulticolorGradientView* source() const { return m_source; }

    // The blurred copy, covering the source's rectangle; null before the first frame.
    const QImage& blurredImage() const { return m_copy.blurred; }

    // Copies the source's current frame now.
    void refresh();

    // A box blur of image in place (three passes approximate a Gaussian). Pure.
    static QImage blurred(const QImage& image, int radius);

signals:
    void blurredImageChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BackdropSource() = default;
    bool isRefreshDue() const;

    QPointer<MulticolorGradientView> m_source;
    // What a source's copy starts with; a new source (or none) gets a fresh one.
    struct Copy {
        QImage blurred;
        std::optional<double> lastRefresh; // media time, seconds
    };
    Copy m_copy;
    bool m_refreshQueued = false;
};
