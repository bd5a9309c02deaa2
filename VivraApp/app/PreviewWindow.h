#pragma once

#include <QWidget>

class ViewModel;

// The window of the application until its pages are built: the live gradient of the home-screen
// preset of the model's appearance, with the model's values.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // model is borrowed and must outlive the window.
    explicit PreviewWindow(ViewModel& model, QWidget* parent = nullptr);
};
