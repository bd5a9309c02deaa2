#pragma once

#include <QWidget>

#include <vector>

// The list of keyboard shortcuts, over a dimmed screen.
class HelpOverlay : public QWidget {
    Q_OBJECT
public:
    explicit HelpOverlay(QWidget* parent = nullptr);

    struct Shortcut {
        const char* keys;
        const char* action;
        bool lockScreenOnly; // the device refuses it while unlocked
    };
    // In the order shown.
    static const std::vector<Shortcut>& shortcuts();

protected:
    void paintEvent(QPaintEvent* event) override;
};
