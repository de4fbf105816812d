// The heavy headers that almost every source of a target includes, parsed once
// per target instead of once per source. What goes in follows the target's own
// Qt modules, so a target sees nothing it does not link.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#if __has_include(<QCoroTask>)
#include <QCoroTask>
#endif

#ifdef QT_NETWORK_LIB
#include <QNetworkAccessManager>
#include <QNetworkReply>
#endif

#ifdef QT_WIDGETS_LIB
#include <QWidget>
#endif

#ifdef QT_TESTLIB_LIB
#include <QSignalSpy>
#include <QTest>
#endif
