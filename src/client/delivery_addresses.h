#pragma once

#include "client/classic_delivery_address.h"

#include <QList>
#include <QString>

// The delivery addresses of a ReadAddress reply, in reply order: at most the
// first 30 rows with a text. Never fails: an unreadable reply has none.
QList<ClassicDeliveryAddress> parseDeliveryAddresses(const QString& reply);
