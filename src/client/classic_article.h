#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// One article button of the sales grid.
struct ClassicArticle {
    // The product code that line changes send.
    QString reference{};
    QString description{};
    // Empty for an article made on the fly from a typed reference.
    QString categoryId{};
    // None when the catalogue names no usable picture.
    std::optional<QUrl> image = std::nullopt;

    friend bool operator==(const ClassicArticle&, const ClassicArticle&) = default;
};
