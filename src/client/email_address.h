#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// An address a mail can go to: after trimming, 1 to 254 characters of a
// local part (letters, digits and . ! # $ % & ' * + / = ? ^ _ ` { | } ~ -),
// "@" and a domain of at least two dot-separated labels of 1 to 63 letters,
// digits or "-", none starting or ending with "-". No white space, no
// control character.
bool isValidEmailAddress(const QString& text);

// Every address in the text, left to right, each as the longest run that
// has the address form at that place, kept when isValidEmailAddress accepts it.
QStringList findEmailAddresses(QStringView text);
