/*
 * Turns a symbol name from a fixed table into a freedesktop icon name and loads that icon from the
 * Adwaita theme. The icon is scaled to the requested device-pixel size, and every pixel it covers
 * is tinted one colour. themedIcon configures the theme search paths once, on its first call.
 * pixmap() caches the results by name, colour, size and ratio. A name missing from the table, or
 * an icon the theme lacks, yields a null pixmap.
 */
#include "VivraAppUi/controls/SystemImage.h"

#include <QHash>
#include <QIcon>
#include <QPainter>

namespace {

struct Symbol {
    const char* systemName;
    const char* iconName;
};

// A lookup table searched in order; a name not listed maps to an empty icon name.
constexpr Symbol kSymbols[] = {
    {"camera.fill", "camera-photo-symbolic"},
    {"moon.stars.fill", "weather-clear-night-symbolic"},
    {"sun.max.fill", "weather-clear-symbolic"},
    {"power", "system-shutdown-symbolic"},
    {"chevron.forward.circle", "go-next-symbolic"},
    {"chevron.backward.circle", "go-previous-symbolic"},
    {"arrow.clockwise", "view-refresh-symbolic"},
    {"arrow.down", "go-down-symbolic"},
    {"arrow.up", "go-up-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"sparkle", "starred-symbolic"},
    {"questionmark.app.dashed", "dialog-question-symbolic"},
};

QIcon themedIcon(const QString& name)
{
    static const bool ready = [] {
        // Some platforms (offscreen, minimal) know no icon folders; the symbols come from Adwaita
        // in the system's data folders whatever theme the desktop names.
        QStringList paths = QIcon::themeSearchPaths();
        // XDG_DATA_DIRS is a colon-separated list; empty entries are dropped, and without any
        // entry the two usual data folders are used.
        QStringList dataDirs = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).split(u':', Qt::SkipEmptyParts);
        if (dataDirs.isEmpty())
            dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
        for (const QString& dir : dataDirs) {
            const QString icons = dir + QStringLiteral("/icons");
            // Existing search paths are kept, and each icons folder is added only once.
            if (!paths.contains(icons))
                paths.append(icons);
        }
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    // ready exists only so the setup runs once, the first time a static is initialised.
    Q_UNUSED(ready);
    return QIcon::fromTheme(name);
}

} // namespace

QString SystemImage::iconName(const QString& systemName)
{
    for (const Symbol& symbol : kSymbols) {
        if (systemName == QLatin1String(symbol.systemName))
            return QString::fromLatin1(symbol.iconName);
    }
    return {};
}

QPixmap SystemImage::recolored(const QPixmap& mask, const QColor& color)
{
    if (mask.isNull())
        return mask;
    QPixmap result(mask.size());
    // Same ratio as the mask, so the result has the same logical size.
    result.setDevicePixelRatio(mask.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, mask);
    // SourceIn keeps the mask's alpha: a pixel of alpha 128 takes the fill colour at that
    // coverage.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), mask.size()), color);
    return result;
}

QPixmap SystemImage::pixmap(const QString& systemName, const QColor& color, int pixelSize, qreal devicePixelRatio)
{
    static QHash<QString, QPixmap> cache;
    // The key joins name, colour with alpha, size and ratio, e.g. checkmark|#ff000000|16|2.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(systemName, color.name(QColor::HexArgb)).arg(pixelSize).arg(devicePixelRatio);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const QString name = iconName(systemName);
    // Failures return before the insert, so they are looked up again on the next call.
    if (name.isEmpty())
        return {};
    const QIcon icon = themedIcon(name);
    if (icon.isNull())
        return {};
    // Device pixels: 16 logical pixels at ratio 1.5 make a 24-pixel square.
    const int side = qRound(pixelSize * devicePixelRatio);
    QPixmap mask = icon.pixmap(QSize(side, side));
    if (mask.isNull())
        return {};
    // Only the width is checked; a mismatch is scaled to fit the square, keeping the aspect.
    if (mask.width() != side)
        mask = mask.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    mask.setDevicePixelRatio(devicePixelRatio);
    QPixmap result = recolored(mask, color);
    // Past 256 entries the whole cache is dropped, not just the oldest ones.
    if (cache.size() > 256)
        cache.clear();
    cache.insert(key, result);
    return result;
}
