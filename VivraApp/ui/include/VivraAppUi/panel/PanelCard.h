#pragma once

#include "VivraApp/ViewModel.h"

#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QWidget>

// The panel's card: a rounded rectangle of the regular material that holds the pages and the
// bottom bar, with a hairline above the bar. Presses on it stay on it.
//
// The material is painted once per backdrop refresh and kept, and everything inside the corners
// is covered by opaque bands, so the preview's frames do not repaint the card or its pages;
// only the four corners, where the preview shows past the rounding, follow every frame.
class PanelCard : public QWidget {
    Q_OBJECT

public:
    explicit PanelCard(QWidget* parent = nullptr);

    void setColorScheme(ViewModel::ColorScheme scheme);
    // Where the hairline between the pages and the bottom bar runs.
    void setDividerY(int y);

    // The card's material as last painted, in device pixels, painted anew first if stale.
    const QPixmap& material();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The material's look depends on these; a change means painting it again.
    struct MaterialKey {
        QSize size;
        qreal ratio = 0;
        QPoint offsetInWindow;
        double backdropAlpha = -1;
        bool operator==(const MaterialKey&) const = default;
    };
    MaterialKey currentMaterialKey() const;
    void invalidateMaterial();
    // The bands cover the card only while nothing above it blends it with what lies below.
    void watchBlendingAncestors();
    void syncBands();

    ViewModel::ColorScheme m_scheme = ViewModel::ColorScheme::light;
    int m_dividerY = -1;
    QPixmap m_material;
    MaterialKey m_materialKey;
    bool m_materialValid = false;
    QList<QWidget*> m_bands; // children
    QList<QMetaObject::Connection> m_effectConnections;
};
