/*
 * Converts stored QVariant values back into typed settings, giving nullopt for any type or text
 * that does not fit rather than coercing it. For bool, int and double, text is also accepted, for
 * example "true" or " 42 ".
 */
#include "shared/Setting.h"

#include <cmath>
#include <limits>

template <>
std::optional<bool> Setting<bool>::fromVariant(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return stored.toBool();
    case QMetaType::QString: {
        const QString text = stored.toString();
        // The match is exact and case-sensitive, so "True" and "1" are refused.
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

template <>
std::optional<int> Setting<int>::fromVariant(const QVariant& stored)
{
    qlonglong number = 0;
    switch (stored.typeId()) {
    case QMetaType::Int:
        // Int is returned directly; long long and text values go through the range check below, so
        // 3000000000 gives nullopt.
        return stored.toInt();
    case QMetaType::LongLong:
        number = stored.toLongLong();
        break;
    case QMetaType::QString: {
        bool ok = false;
        // Trimming lets surrounding white space through, but no other text.
        number = stored.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

template <>
std::optional<double> Setting<double>::fromVariant(const QVariant& stored)
{
    double number = 0;
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        number = stored.toDouble();
        break;
    case QMetaType::QString: {
        bool ok = false;
        number = stored.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    // Infinite and NaN values are refused whether they came from a number or from text.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

template <>
std::optional<QString> Setting<QString>::fromVariant(const QVariant& stored)
{
    // No conversion is made: numbers and other types stored under a string setting give nullopt.
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}
