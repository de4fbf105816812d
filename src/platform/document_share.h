#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// The platform's way of handing a file to the user (a share sheet, or saving
// and opening it). share() completes when the user is done with it, with the
// place the file was saved at when there is one to tell the user about; a
// user who lets it go without a choice is no failure. A file that cannot be
// handed over raises a PlainException with the reason.
class DocumentShare {
  public:
    virtual ~DocumentShare() = default;
    virtual QCoro::Task<std::optional<QString>> share(QByteArray bytes, QString fileName) = 0;
};
