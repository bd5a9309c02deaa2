#pragma once

#include <QWidget>

class AurivaneView;

// Hosts AurivaneView. It may show while the device is locked, never rotates and lets every
// touch through to the host. Main thread only.
class AurivaneController : public QWidget {
    Q_OBJECT
public:
    explicit AurivaneController(QWidget* parent = nullptr);

    AurivaneView* rootView() const { return m_rootView; }

    bool canShowWhileLocked() const { return true; }
    bool shouldAutorotate() const { return false; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AurivaneView* m_rootView; // child
};
