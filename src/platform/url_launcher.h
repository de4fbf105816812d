#pragma once

#include <QUrl>

// Opens an address outside the application (the system browser).
class UrlLauncher {
  public:
    virtual ~UrlLauncher() = default;
    // True when the platform took the address.
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's handler for the address's scheme.
class DesktopUrlLauncher final : public UrlLauncher {
  public:
    bool open(const QUrl& url) override;
};

// Remembers what it was asked to open, for tests; answers with `opens`.
class RecordingUrlLauncher final : public UrlLauncher {
  public:
    bool open(const QUrl& url) override {
        opened.append(url);
        return opens;
    }
    QList<QUrl> opened;
    bool opens = true;
};
