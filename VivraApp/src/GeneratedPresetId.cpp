/*
 * Makes preset ids from a fixed prefix and an eight-character lowercase suffix cut from a random
 * UUID.
 */
#include "VivraApp/GeneratedPresetId.h"

#include <QUuid>

namespace GeneratedPresetId {

QString makeSuffix()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

QString idForSuffix(const QString& suffix)
{
    return QLatin1String(kPrefix) + suffix;
}

} // namespace GeneratedPresetId
