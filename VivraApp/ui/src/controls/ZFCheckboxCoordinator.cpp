/*
 * Writes a tapped checkbox's selected state back into the bound bool; a null sender is ignored.
 */
#include "VivraAppUi/controls/ZFCheckboxCoordinator.h"

#include "VivraAppUi/controls/ZFCheckbox.h"

ZFCheckboxCoordinator::ZFCheckboxCoordinator(platform::Binding<bool> isSelected)
    : m_isSelected(std::move(isSelected))
{
}

void ZFCheckboxCoordinator::checkBoxTapped(ZFCheckbox* sender)
{
    if (sender)
        m_isSelected.set(sender->isSelected());
}
