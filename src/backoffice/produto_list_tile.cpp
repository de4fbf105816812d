#include "backoffice/produto_list_tile.h"

#include "ui/clamped_label.h"
#include "ui/frame_locale.h"
#include "ui/pos_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kActionSize = 28;
constexpr int kActionIconSize = 20;

QString title(const ProdutoPos& produto) {
    return produto.descricao.isEmpty() ? produto.referencia
                                       : QString(produto.descricao).replace(u'_', u' ');
}

QLabel* line(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(PosTheme::styleSheet(style));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

ProdutoListTile::ProdutoListTile(ProdutoPos produto, std::function<void()> onAdd, QWidget* parent)
    : CardButton(u"product-"_s + produto.referencia, Look::plain, parent),
      m_produto(std::move(produto)) {
    const PosText text = FrameLocale::text();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ClampedLabel(2, this);
    name->setObjectName(u"productTitle"_s);
    name->setStyleSheet(u"font-weight: 700;"_s);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    name->setFullText(title(m_produto));
    texts->addWidget(name);
    if (!m_produto.descricao.isEmpty()) {
        QLabel* reference =
            line(m_produto.referencia, u"color: @mutedText; font-size: 12px;"_s, this);
        reference->setObjectName(u"productReference"_s);
        texts->addWidget(reference);
    }
    QLabel* price = line(m_produto.precoVenda + u" / "_s + m_produto.unidade,
                         u"color: @success; font-weight: 500;"_s, this);
    price->setObjectName(u"productPrice"_s);
    texts->addWidget(price);
    if (const std::optional<double> quantity = m_produto.stockQuantity()) {
        const QString stock = text.ui(u"stock"_s) + u": "_s +
                              stockNumber(*quantity, FrameLocale::tag().toQLocale()) + u' ' +
                              m_produto.unidade;
        QLabel* stockLine =
            line(stock.trimmed(), u"color: @secondaryText; font-size: 12px;"_s, this);
        stockLine->setObjectName(u"product-stock-"_s + m_produto.referencia);
        texts->addWidget(stockLine);
    }
    row->addLayout(texts, 1);
    row->addWidget(actionButton(PosTheme::colour(PosTheme::Colour::success), PosIcon::Kind::Add,
                                onAdd, text.ui(u"addOne"_s), this),
                   0, Qt::AlignVCenter);
    connect(this, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] { onAdd(); });
}

QToolButton* ProdutoListTile::actionButton(const QColor& colour, PosIcon::Kind icon,
                                           std::function<void()> action, const QString& tooltip,
                                           QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(u"productAction"_s);
    button->setFixedSize(kActionSize, kActionSize);
    button->setIcon(PosIcon::icon(icon, colour));
    button->setIconSize({kActionIconSize, kActionIconSize});
    button->setToolTip(tooltip);
    QColor tint = colour;
    tint.setAlpha(30);
    button->setStyleSheet(u"QToolButton { background: %1; border: none; border-radius: %2px; }"_s
                              .arg(tint.name(QColor::HexArgb))
                              .arg(kActionSize / 2));
    QObject::connect(button, &QToolButton::clicked, button,
                     [action = std::move(action)] { action(); });
    return button;
}

// Thousands grouped by three and at most three decimals, with the locale's
// own signs: QLocale alone leaves four-digit numbers ungrouped where the
// locale's data asks for two digits before a first separator.
QString ProdutoListTile::stockNumber(double quantity, const QLocale& locale) {
    const QLocale conventions =
        locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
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
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3) {
        whole.insert(at, group);
    }
    QString out = whole;
    if (point >= 0) {
        out += conventions.decimalPoint() + digits.mid(point + 1);
    }
    const bool negative = quantity < 0 && out != u"0";
    return negative ? conventions.negativeSign() + out : out;
}
