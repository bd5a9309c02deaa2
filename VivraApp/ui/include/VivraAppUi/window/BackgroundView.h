#pragma once

#include "VivraApp/ViewModel.h"

#include <QPointer>
#include <QWidget>

class PanelViewModel;
class VivraView;

// The live preview: the animated gradient of the colours being chosen, at the chosen opacity over
// black. It stands still while a snapshot is taken. On a pad it is a centred square whose side is
// the diagonal of the window, so turning the device never shows an edge.
class BackgroundView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSnapshotTransitionSpeed = 25.0;

    // panelVM and vm are borrowed. isPad is fixed at creation.
    BackgroundView(PanelViewModel* panelVM, ViewModel* vm, bool isPad, QWidget* parent = nullptr);
    ~BackgroundView() override;

    void setViewModel(ViewModel* vm);

    // The colours on show: the lock-screen panel colours while its list is open, else the
    // home-screen ones (each swaps with the other while the background is held).
    ViewModel::ColorList previewColors() const;
    double displaySpeed() const { return m_displaySpeed; }
    double displayDuration() const { return m_displayDuration; }
    VivraView* gradient() const { return m_gradient; }

    // The square's side for an offered area on a pad.
    static QRect padFrame(const QSize& offered);

public slots:
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void savingSnapshotChanged(bool saving);

    PanelViewModel* m_panelVM;
    QPointer<ViewModel> m_vm;
    const bool m_isPad;
    double m_displaySpeed = 1.0;
    double m_displayDuration = 10.0;
    VivraView* m_gradient;
    QList<QMetaObject::Connection> m_vmConnections;
};
