#pragma once

#include "client/classic_article.h"
#include "client/classic_category.h"
#include "sales/classic_brand.h"
#include "sales/classic_ticket_line.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ClassicKeypad;

// What the workspace hands the sales screen on every change, in the
// screen's input order. An absent callback is an empty function.
struct ClassicPosInputs {
    QList<ClassicArticle> articles{};
    QList<ClassicCategory> categories{};
    QList<ClassicTicketLine> lines{};
    // Server path "|" company: the scope of the article pictures.
    QString imageNamespace{};
    QString activeMesa{};
    QString user{};
    QString entityLabel{};
    std::optional<double> net{};
    std::optional<double> tax{};
    std::optional<double> total{};
    bool busy = false;
    bool mesaZero = false;
    bool entryOnly = false;
    QString positionLabel = QStringLiteral("Posição");
    std::function<void()> onChoosePosition{};
    std::function<void()> onEditVat{};
    QString command = QStringLiteral("I");
    QString paddedMesa = QStringLiteral("00");
    std::optional<QString> error{};
    ClassicBrand brand = ClassicBrand::zarozi;
    std::function<void(const ClassicArticle&, ClassicKeypad&, const QString& position)> onInsert{};
    std::function<void(const QString& label, ClassicKeypad&, const QString& position)> onAction{};
    std::function<void(const QString& categoryId)> onCategory{};
    std::function<void(const QString& text)> onPositionSubmitted{};
};
