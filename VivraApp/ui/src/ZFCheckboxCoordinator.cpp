/*
 * Copies a checkbox's selection into a bound boolean whenever the checkbox reports a tap.
 */
#include "VivraAppUi/ZFCheckboxCoordinator.h"

#include "VivraAppUi/ZFCheckbox.h"

ZFCheckboxCoordinator::ZFCheckboxCoordinator(platform::Binding<bool> isSelected)
    : m_isSelected(std::move(isSelected))
{
}

void ZFCheckboxCoordinator::checkBoxTapped(ZFCheckbox* sender)
{
    // A null sender leaves the binding untouched.
    if (sender)
        m_isSelected.set(sender->isSelected());
}
