#pragma once

#include <QString>

// The application's short version ("1.2"), "0.0" when the build has none. Read once per process.
QString appVersion();
