#pragma once

#include "platform/Binding.h"

#include <QObject>

class ZFCheckbox;

// Copies a check box's state into its binding when the box is tapped (used only when the box takes
// input itself).
class ZFCheckboxCoordinator : public QObject {
    Q_OBJECT

public:
    explicit ZFCheckboxCoordinator(platform::Binding<bool> isSelected);

    void checkBoxTapped(ZFCheckbox* sender);

private:
    platform::Binding<bool> m_isSelected;
};
