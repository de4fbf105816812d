#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// What became of one change sent to the back office.
struct PosChangeOutcome {
    enum class Status {
        // The server answered that it made the change.
        done,
        // The server answered that it did not.
        refused,
        // No answer that tells: the change may have been made.
        unknown,
    };

    Status status = Status::unknown;
    // The answer, when one came.
    std::optional<QString> reply{};
    // The request identifier the change went with.
    QString comId{};
    // When the answer to this same change went missing, if it went as the
    // repeat of that one (with its identifier).
    std::optional<QDateTime> repeatOf{};

    bool done() const { return status == Status::done; }
    bool unknown() const { return status == Status::unknown; }
    bool repeat() const { return repeatOf.has_value(); }
};
