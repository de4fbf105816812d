#pragma once

#include <QString>

// The brand drawn in the header of the classic screens.
enum class ClassicBrand { zarozi, zivizidi, vuzuzor };

// The brand a server address belongs to; callers pass the session's endpoint
// override when it has one, else its server path.
ClassicBrand classicBrandForServer(const QString& server);
