#pragma once

#include <QString>

// The demo back office's certificate authority, trusted by this process beside
// the system's authorities: Qt's default TLS configuration for every connection
// made from now on, each still verified. False, and nothing trusted, unless
// the file holds exactly one PEM certificate.
bool trustDemoAuthority(const QString& file);
