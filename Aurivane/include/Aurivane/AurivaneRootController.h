#pragma once

#include <QWidget>

class AurivaneController;

// The controller the hook layer creates and places as the wallpaper. It hosts AurivaneController
// over its whole area; on a pad the hosted view reaches 24 points above the top edge. Main thread
// only.
class AurivaneRootController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadTopOverhang = 24;

    explicit AurivaneRootController(QWidget* parent = nullptr);

    bool isPad() const { return m_isPad; }
    AurivaneController* controller() const { return m_controller; }
    bool canShowWhileLocked() const { return true; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutHostedView();

    const bool m_isPad;
    AurivaneController* m_controller; // child
};
