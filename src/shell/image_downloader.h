#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>

// Fetches one article picture by a plain GET. The whole exchange has a
// deadline and the body a size cap that holds while it streams in, so a slow
// or endless server costs neither the screen's time nor its memory.
class ImageDownloader {
  public:
    static constexpr qsizetype kMaxBodyBytes = 10'485'760;
    static constexpr std::chrono::milliseconds kDeadline{20'000};

    // The body of a 200 answer with an "image/" content type and 1 to
    // kMaxBodyBytes bytes. Any other answer raises StateError; the deadline
    // and transport failures raise PlainException.
    QCoro::Task<QByteArray> fetch(QUrl address);

  private:
    QNetworkAccessManager m_network;
};
