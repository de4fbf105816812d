#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

// The application's settings in a throw-away profile, made for the demo back
// office: one server entry for it, the café's terminal kind (by table), a
// printer named so that the configuration is complete, and the user name to
// sign in with filled in on the sign-in screen. Nothing goes to the secure
// store: the password is typed, as the demo prints it.
class DemoProfile {
  public:
    // The application's settings file in this environment (under
    // XDG_CONFIG_HOME), where the application reads its configuration.
    static QString settingsFile();

    // Writes the settings for the server at that endpoint. Throws
    // std::runtime_error when the settings file exists already: a profile that
    // holds anything is never written over.
    static QCoro::Task<> write(QUrl endpoint, QString username);
};
