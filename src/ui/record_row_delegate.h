#pragma once

#include "ui/record_delegate.h"

#include <QMargins>

// Draws each record as a row of one height: at the leading end a badge, a
// mark or a code; the title over the detail, each one line cut with an
// ellipsis; at the trailing end the trailing text over a forward chevron, or
// a filled action button. A row is a card (the kit's white card, apart from
// the next) or a band across the view ruled from the next. Pressed, it takes
// the pressed tint; chosen, the chosen colours or, with a mark, the chosen
// mark; with the keyboard's focus, an outline.
class RecordRowDelegate : public RecordDelegate {
    Q_OBJECT

  public:
    // A tap on the action button.
    static constexpr int kActionPart = 1;

    struct TextStyle {
        PosTheme::Font font = PosTheme::Font::body;
        QFont::Weight weight = QFont::Normal;
        PosTheme::Colour colour = PosTheme::Colour::onSurface;
    };

    struct Look {
        enum class Frame { card, band };
        enum class Leading { none, badge, mark, code };

        Frame frame = Frame::card;
        // The ground of a row that is neither pressed nor chosen.
        PosTheme::Colour fill = PosTheme::Colour::surface;
        // Under each card.
        int spacing = 0;
        // Left is the leading side, right the trailing one.
        QMargins padding{14, 10, 14, 10};
        int gap = 12;
        int lineGap = 2;
        // Of what is drawn of a row, never less than a touch target.
        int minimumHeight = PosTheme::minimumTouch;
        // A band's rule under the last row too.
        bool ruleUnderLast = true;

        Leading leading = Leading::none;
        // The badge's icon, or the mark of a row that is not chosen and of one that is.
        PosIcon::Kind icon = PosIcon::Kind::Receipt;
        PosIcon::Kind chosenIcon = PosIcon::Kind::CheckCircle;
        int iconSize = 24;
        int badgeSize = 44;
        int codeWidth = 72;

        TextStyle title{PosTheme::Font::body, QFont::Bold, PosTheme::Colour::onSurface};
        TextStyle detail{PosTheme::Font::body, QFont::Normal, PosTheme::Colour::secondaryText};
        TextStyle trailing{PosTheme::Font::body, QFont::Bold, PosTheme::Colour::onSurface};
        TextStyle code{PosTheme::Font::body, QFont::Bold, PosTheme::Colour::primary};
        PosTheme::Colour markColour = PosTheme::Colour::mutedText;
        PosTheme::Colour chosenMarkColour = PosTheme::Colour::chosenOutline;

        bool chevron = false;
        PosTheme::Colour chevronColour = PosTheme::Colour::secondaryText;
        int chevronSize = 20;
        // The label of a filled button at the trailing end; none when empty.
        QString action;
        QSize actionSize{112, 40};
    };

    // Where each part of a row stands in an item's rect; empty where the look has none.
    struct Parts {
        QRect row;
        QRect leading;
        QRect title;
        QRect detail;
        QRect trailing;
        QRect chevron;
        QRect action;
    };

    RecordRowDelegate(Look look, RecordListView* view);

    const Look& look() const { return m_look; }
    // Every row's height, the space under a card included.
    int itemHeight() const;
    Parts parts(const QRect& itemRect, const QModelIndex& index,
                Qt::LayoutDirection direction) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
               const QPoint& point) const override;

  protected:
    int spacing() const override { return m_look.spacing; }

  private:
    int rowHeight() const;
    int textHeight() const;
    int endHeight(bool withText) const;
    QPixmap mark(bool chosen) const;

    Look m_look;
    QFont m_title;
    QFont m_detail;
    QFont m_trailing;
    QFont m_code;
    QPixmap m_badge;
    QPixmap m_mark;
    QPixmap m_chosenMark;
};
