/*
 * Turns a product found for the order into card texts and describes the card that shows them. The
 * list calls back for each row and gets its texts from lines, which joins the product's fields and
 * has stockNumber format the quantity. The stock text travels under a role of its own, and look
 * names that same role and the three row roles in its text blocks, so a role changed on one side
 * must change on the other. The class keeps no state; the language and number conventions are
 * fixed when a list is made.
 */
#include "backoffice/product_cards.h"

#include "i18n/pos_text.h"
#include "ui/frame_locale.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The round add button, and the icon on it.
constexpr int kAddSize = 28;
constexpr int kAddIconSize = 20;

// The replacement works on a copy because replace changes its string in place: a description
// "Blue_pen" gives the title "Blue pen" and the product keeps its underscore.
QString titleOf(const ProdutoPos& produto) {
    return produto.descricao.isEmpty() ? produto.referencia
                                       : QString(produto.descricao).replace(u'_', u' ');
}

}  // namespace

ProductCards::Lines ProductCards::lines(const ProdutoPos& produto, const PosText& text,
                                        const QLocale& locale) {
    // Without a description the reference has already become the title, so the reference line
    // stays empty rather than repeat it.
    Lines out{.title = titleOf(produto),
              .reference = produto.descricao.isEmpty() ? QString() : produto.referencia,
              .price = produto.precoVenda + u" / "_s + produto.unidade,
              .stock = {}};
    // A product without a quantity leaves the stock empty, while a quantity of zero still gives a
    // line. Trimming removes the blank left at the end when the unit is empty.
    if (const std::optional<double> quantity = produto.stockQuantity()) {
        out.stock = (text.ui(u"stock"_s) + u": "_s + stockNumber(*quantity, locale) + u' ' +
                     produto.unidade)
                        .trimmed();
    }
    return out;
}

RecordList<ProdutoPos>* ProductCards::list(QObject* parent) {
    const PosText text = FrameLocale::text();
    const QLocale locale = FrameLocale::tag().toQLocale();
    // Both callbacks hold copies of the text and locale, since they run after this function has
    // returned and its locals are gone.
    return new RecordList<ProdutoPos>(
        [text, locale](const ProdutoPos& produto) {
            const Lines shown = lines(produto, text, locale);
            QStringList said{shown.title};
            // Empty lines are left out of the spoken text, so that joining them does not produce
            // two commas in a row.
            for (const QString& line : {shown.reference, shown.price, shown.stock}) {
                if (!line.isEmpty()) {
                    said.append(line);
                }
            }
            return RecordRow{.title = shown.title,
                             .detail = shown.reference,
                             .trailing = shown.price,
                             .accessible = said.join(u", "_s)};
        },
        [text, locale](const ProdutoPos& produto, int role) -> QVariant {
            if (role == StockRole) {
                return lines(produto, text, locale).stock;
            }
            return {};
        },
        parent);
}

RecordCardDelegate::Look ProductCards::look() {
    using Block = RecordCardDelegate::Block;
    using Colour = PosTheme::Colour;
    using Font = PosTheme::Font;
    RecordCardDelegate::Look look;
    look.spacing = 6;
    look.padding = QMargins(14, 10, 10, 10);
    look.gap = 10;
    look.minimumContent = 0;
    look.arrangement = RecordCardDelegate::Look::Arrangement::top;
    // Reference and stock can be empty and then give up their place. The price always holds at
    // least its slash, so it needs no such rule.
    look.texts = {
        Block{.role = RecordListModel::TitleRole,
              .style = {.font = Font::body, .weight = QFont::Bold, .colour = Colour::onSurface},
              .maxLines = 2},
        Block{.role = RecordListModel::DetailRole,
              .style = {.font = Font::badge, .weight = QFont::Normal, .colour = Colour::mutedText},
              .dropsWhenEmpty = true},
        Block{.role = RecordListModel::TrailingRole,
              .style = {.font = Font::body, .weight = QFont::Medium, .colour = Colour::success}},
        Block{.role = StockRole,
              .style = {.font = Font::badge,
                        .weight = QFont::Normal,
                        .colour = Colour::secondaryText},
              .dropsWhenEmpty = true},
    };
    look.ends = {RecordCardDelegate::End{.part = kAddPart,
                                         .face = RecordCardDelegate::End::Face::round,
                                         .size = kAddSize,
                                         .icon = PosIcon::Kind::Add,
                                         .iconSize = kAddIconSize}};
    return look;
}

// Thousands grouped by three and at most three decimals, with the locale's
// own signs: QLocale alone leaves four-digit numbers ungrouped where the
// locale's data asks for two digits before a first separator.
QString ProductCards::stockNumber(double quantity, const QLocale& locale) {
    const QLocale conventions =
        locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
    // The number is written with a plain point and exactly three decimals, whatever the locale.
    // The point therefore stops the removal of zeros: 100 goes from "100.000" to "100." and then
    // "100", keeping its own zeros.
    QString digits = QString::number(std::abs(quantity), 'f', 3);
    while (digits.endsWith(u'0')) {
        digits.chop(1);
    }
    if (digits.endsWith(u'.')) {
        digits.chop(1);
    }
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    const QString group = conventions.groupSeparator();
    // Going from right to left keeps the positions still to come valid after an insertion:
    // "1234567" takes a separator at 4, then at 1, giving "1,234,567" in English.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3) {
        whole.insert(at, group);
    }
    QString out = whole;
    if (point >= 0) {
        out += conventions.decimalPoint() + digits.mid(point + 1);
    }
    // The sign is decided on the rounded text, so -0.0004 shows as "0" without a minus, while -0.5
    // keeps it.
    const bool negative = quantity < 0 && out != u"0";
    return negative ? conventions.negativeSign() + out : out;
}
