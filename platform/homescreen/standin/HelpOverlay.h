#pragma once

#include <QWidget>

#include <utility>
#include <vector>

// The list of keyboard shortcuts, over a dimmed screen.
class HelpOverlay : public QWidget {
    Q_OBJECT
public:
    explicit HelpOverlay(QWidget* parent = nullptr);

    // Key and what it does, in the order shown.
    static const std::vector<std::pair<const char*, const char*>>& shortcuts();

protected:
    void paintEvent(QPaintEvent* event) override;
};
