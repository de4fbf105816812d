#pragma once

#include <QString>

// The version the screens show.
struct AppVersion {
    static inline const QString kText = QStringLiteral("v1.0.6+7");
    static inline const QString kLabel = QStringLiteral("Versão 1.0.6+7");
};
