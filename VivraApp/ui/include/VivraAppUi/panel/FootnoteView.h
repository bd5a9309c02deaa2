#pragma once

#include "VivraApp/ViewModel.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class SpringColor;
class SpringValue;

// The product name and version under the panel card, trailing-aligned, in the home-screen accent
// when that accent is light, frosted with a shadow otherwise. A new accent comes with the panel
// stack's spring.
class FootnoteView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 314;
    // The least room between the text and the window's edges: inside the card's edge, as at the
    // window's usual width.
    static constexpr int kEdgeMargin = 15;
    static constexpr int kLineSpacing = 2;

    explicit FootnoteView(ViewModel* vm, QWidget* parent = nullptr);

    void setViewModel(ViewModel* vm);
    static QStringList makeFootnoteLines();
    bool isAccentShown() const;
    // The accent the text is drawn in now, after its spring.
    QColor accentColor() const;
    // For its entrance and exit with the root page.
    void setContentOpacity(double opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followColors();

    QPointer<ViewModel> m_vm;
    SpringValue* m_accentMix;
    SpringColor* m_accent;
    double m_contentOpacity = 1.0;
    QList<QMetaObject::Connection> m_vmConnections;
};
