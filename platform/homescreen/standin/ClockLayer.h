#pragma once

#include "LayerCache.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

// What a screen shows over the wallpaper, with the time to the minute: drawn from its cache under
// every wallpaper frame and painted again only once the minute shown has passed, after refresh(),
// or with a new font, style or palette. Mouse events go through to the wallpaper.
class ClockLayer : public QWidget {
public:
    explicit ClockLayer(QWidget* parent);

    // Paints the layer again; every change of what it shows goes through here.
    void refresh();

protected:
    // Paints the whole layer as it is at now.
    virtual void paintLayer(QPainter& painter, const QDateTime& now) = 0;

    // The time the layer shows, as "H:mm".
    const QString& shownMinute() const { return m_shownMinute; }

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    LayerCache m_cache;
    QString m_shownMinute;
};
