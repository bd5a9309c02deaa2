#pragma once

#include "platform/Binding.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ViewModel;
class ZFCheckbox;
class ZFCheckboxCoordinator;

// Hosts one ZFCheckbox bound to a Bool, in the home-screen accent colour of the view model. The
// control takes no input of its own: the row around it does. Main thread only.
class ZFCheckboxWrapper : public QWidget {
    Q_OBJECT

public:
    // vm is borrowed.
    ZFCheckboxWrapper(platform::Binding<bool> isSelected, ViewModel* vm, QWidget* parent = nullptr);
    ~ZFCheckboxWrapper() override;

    void setViewModel(ViewModel* vm);
    // Takes the colours and the bound value again; animated while the change that led here is.
    void updateView(bool animated);

    ZFCheckbox* checkbox() const { return m_checkbox; }
    ZFCheckboxCoordinator* coordinator() const { return m_coordinator.get(); }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZFCheckbox* makeView();
    std::unique_ptr<ZFCheckboxCoordinator> makeCoordinator() const;
    void applyColors();

    platform::Binding<bool> m_isSelected;
    QPointer<ViewModel> m_vm;
    std::unique_ptr<ZFCheckboxCoordinator> m_coordinator;
    ZFCheckbox* m_checkbox;
};
