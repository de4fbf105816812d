#pragma once

#include "platform/document_share.h"

#include <QUrl>

#include <functional>

// The desktop has no share sheet: the user picks where the file goes in a
// save dialog (the documents folder at first, else the home folder), the file is written whole or
// not at all, and the desktop's handler for its type opens it. The place is
// the file's path as the desktop writes paths.
class DesktopDocumentShare final : public DocumentShare {
  public:
    using Opener = std::function<bool(const QUrl&)>;

    // opener opens the saved file: the desktop's handler unless given.
    explicit DesktopDocumentShare(Opener opener = {});

    QCoro::Task<std::optional<QString>> share(QByteArray bytes, QString fileName) override;

    // The save dialog while it is open, for tests.
    static constexpr const char* kDialogName = "documentShareDialog";

  private:
    Opener m_opener;
};
