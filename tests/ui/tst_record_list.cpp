// The list kit as a person uses it: the rows show their records as written,
// in order; a tap, Return or Space takes the row under them and nothing
// beside it; the wheel scrolls the list (or the page that holds it whole);
// rows read right to left, each text in its own direction; the keyboard's
// row shows the focus; choosing a
// row redraws it alone; tiles fill the width they are given.
#include "support/backstop.h"
#include "support/drawn_runs.h"
#include "support/page_snapshot.h"
#include "ui/pos_theme.h"
#include "ui/record_card_delegate.h"
#include "ui/record_list.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"

#include <qpa/qwindowsysteminterface.h>
#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(RecordRow)

namespace {

struct Supplier {
    QString name;
    QString code;
    QString balance;
};

QList<Supplier> suppliers(int count) {
    QList<Supplier> out;
    for (int i = 1; i <= count; ++i) {
        out.append({u"Fornecedor %1"_s.arg(i), QString::number(100 + i), u"%1,00 €"_s.arg(i)});
    }
    return out;
}

RecordRowDelegate::Look cardLook() {
    RecordRowDelegate::Look look;
    look.spacing = 10;
    look.leading = RecordRowDelegate::Look::Leading::badge;
    look.chevron = true;
    return look;
}

// A list as a screen builds it, in a window of its own.
struct ShownList {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    RecordListView* view = new RecordListView(window.get());
    RecordList<Supplier>* model = new RecordList<Supplier>(
        [](const Supplier& s) {
            return RecordRow{s.name, s.code, s.balance};
        },
        view);
    RecordRowDelegate* delegate;

    explicit ShownList(const QList<Supplier>& records, RecordRowDelegate::Look look = cardLook(),
                       QSize size = {480, 400})
        : delegate(new RecordRowDelegate(std::move(look), view)) {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        view->setColumn(440, 16);
        view->setRecordDelegate(delegate);
        view->setModel(model);
        model->setRecords(records);
        window->resize(size);
        window->show();
    }

    QModelIndex index(int row) const { return model->index(row, 0); }
    RecordRowDelegate::Parts parts(int row) const {
        return delegate->parts(view->visualRect(index(row)), index(row), view->layoutDirection());
    }
    void tap(const QPoint& at) const {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    QImage shot() const { return view->viewport()->grab().toImage(); }
};

// A tile as a plain square of its cell.
class TileDelegate : public RecordDelegate {
  public:
    using RecordDelegate::RecordDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex&) const override {
        painter->fillRect(drawnRect(option.rect), Qt::darkCyan);
    }
};

// A tile that notes each row it paints.
class PaintLogDelegate : public TileDelegate {
  public:
    using TileDelegate::TileDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painted.insert(index.row());
        TileDelegate::paint(painter, option, index);
    }
    mutable QSet<int> painted;
};

// Sixty suppliers in a list as tall as its rows, in a page that scrolls it
// as a whole.
struct PagedList {
    QScrollArea page;
    RecordListView* view = nullptr;
    RecordList<Supplier>* model = nullptr;

    PagedList() {
        page.setWidgetResizable(true);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        view = new RecordListView(column);
        model = new RecordList<Supplier>(
            [](const Supplier& s) {
                return RecordRow{s.name, s.code, s.balance};
            },
            view);
        view->setRecordDelegate(new RecordRowDelegate(cardLook(), view));
        view->setModel(model);
        view->setFitsRows(true);
        model->setRecords(suppliers(60));
        layout->addWidget(view);
        page.setWidget(column);
        page.resize(420, 400);
    }
};

}  // namespace

class TstRecordList : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(PosTheme::apply(*static_cast<QApplication*>(qApp))); }
    void cleanup() { QApplication::setLayoutDirection(Qt::LeftToRight); }

    void aLineIsCutWhereItDoesNotFit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("fits") << u"Fornecedor 12, Lda"_s << 300;
        QTest::newRow("too long") << u"Distribuidora Alimentar do Norte e Centro & Filhos"_s << 200;
        QTest::newRow("few letters, wide ones") << u"WWWWWWWWWWWW"_s << 90;
        QTest::newRow("accented") << u"Lacticínios do Vale, São João da Madeira"_s << 180;
        QTest::newRow("beyond Latin") << u"東京都中央区銀座株式会社"_s << 90;
        QTest::newRow("right to left") << u"شركة التوزيع الغذائي الشمالية"_s << 110;
        QTest::newRow("one wide sign") << u"\uFDFD\uFDFD\uFDFD"_s << 100;
    }

    // A line draws as Qt cuts it, ellipsis and all, whatever its script.
    void aLineIsCutWhereItDoesNotFit() {
        QFETCH(QString, text);
        QFETCH(int, width);
        const QFont font = RecordDelegate::fontOf(PosTheme::Font::body, QFont::DemiBold);
        const QRect rect(4, 4, width, 24);
        const auto drawn = [&](bool kit) {
            QImage image(width + 8, 32, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            if (kit) {
                RecordDelegate::drawLine(painter, rect, text, font, Qt::black, Qt::AlignLeft,
                                         Qt::LeftToRight);
            } else {
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                 QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
            }
            return image;
        };
        QCOMPARE(drawn(true), drawn(false));
    }

    // What a screen reader reads of each row is what the record holds, in
    // the records' order; the chosen row is the one set, and only it.
    void rowsShowTheRecords() {
        ShownList list(suppliers(3));
        QVERIFY(QTest::qWaitForWindowExposed(list.window.get(), kBackstopMs));
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(list.view);
        QVERIFY(shown);
        QCOMPARE(shown->childCount(), 3);
        QStringList read;
        for (int row = 0; row < shown->childCount(); ++row) {
            read.append(shown->child(row)->text(QAccessible::Name));
        }
        QCOMPARE(read, QStringList({u"Fornecedor 1, 101, 1,00 €"_s, u"Fornecedor 2, 102, 2,00 €"_s,
                                    u"Fornecedor 3, 103, 3,00 €"_s}));
        list.model->setChosenRow(1);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(list.index(row).data(RecordListModel::ChosenRole).toBool(), row == 1);
        }
        for (int row = 0; row < 3; ++row) {
            QVERIFY(list.view->viewport()->rect().contains(list.parts(row).row));
            QVERIFY(list.parts(row).row.height() >= PosTheme::minimumTouch);
        }
        QVERIFY(list.parts(0).row.bottom() < list.parts(1).row.top());
    }

    void markupShowsAsItsCharacters_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("bold") << u"<b>Ana</b>"_s;
        QTest::newRow("link") << u"<a href=\"https://example.com\">Ana</a>"_s;
        QTest::newRow("picture") << u"<img src=\"file:///etc/hostname\">"_s;
    }

    // A name from the server that looks like markup is drawn as the
    // characters it holds: as wide as they are in the title's font.
    void markupShowsAsItsCharacters() {
        QFETCH(QString, name);
        RecordRowDelegate::Look look = cardLook();
        look.title = {PosTheme::Font::body, QFont::Bold, PosTheme::Colour::onSurface};
        ShownList list({{name, u"7"_s, QString()}}, look, {700, 200});
        QVERIFY(QTest::qWaitForWindowExposed(list.window.get(), kBackstopMs));
        const QImage shot = list.shot();
        const QRect title = list.parts(0).title;
        const QRect drawn = inkedBounds(shot, title, PosTheme::colour(PosTheme::Colour::surface));
        const int expected = QFontMetrics(RecordDelegate::fontOf(PosTheme::Font::body, QFont::Bold))
                                 .horizontalAdvance(name);
        QVERIFY2(
            qAbs(drawn.width() - expected) <= 4,
            qPrintable(u"drawn %1 px, the characters take %2"_s.arg(drawn.width()).arg(expected)));
        QCOMPARE(list.index(0).data(Qt::AccessibleTextRole).toString(), name + u", 7"_s);
    }

    // A tap takes the row under it; beside a card, between two cards, or a
    // press that slides off onto another row, takes none.
    void tapsTakeTheRowUnderThem() {
        ShownList list(suppliers(4));
        QVERIFY(QTest::qWaitForWindowExposed(list.window.get(), kBackstopMs));
        QSignalSpy tapped(list.view, &RecordListView::tapped);
        list.tap(list.parts(1).row.center());
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.at(0), QVariantList({1, RecordListView::kRowPart}));

        const RecordRowDelegate::Parts first = list.parts(0);
        list.tap({first.row.left() - 4, first.row.center().y()});
        list.tap({first.row.center().x(), first.row.bottom() + list.delegate->look().spacing / 2});
        QTest::mousePress(list.view->viewport(), Qt::LeftButton, {}, first.row.center());
        QVERIFY(list.view->pressedRow() == 0);
        QTest::mouseMove(list.view->viewport(), list.parts(2).row.center());
        QTest::mouseRelease(list.view->viewport(), Qt::LeftButton, {}, list.parts(2).row.center());
        QCOMPARE(list.view->pressedRow(), -1);
        QCOMPARE(tapped.size(), 1);
    }

    // A filled button at the row's end is a part of its own.
    void theActionIsAPartOfItsOwn() {
        RecordRowDelegate::Look look;
        look.frame = RecordRowDelegate::Look::Frame::band;
        look.leading = RecordRowDelegate::Look::Leading::code;
        look.action = u"Usar NIF"_s;
        look.minimumHeight = 68;
        ShownList list(suppliers(2), look);
        QVERIFY(QTest::qWaitForWindowExposed(list.window.get(), kBackstopMs));
        QSignalSpy tapped(list.view, &RecordListView::tapped);
        list.tap(list.parts(1).action.center());
        list.tap(list.parts(0).title.center());
        QCOMPARE(tapped.size(), 2);
        QCOMPARE(tapped.at(0), QVariantList({1, RecordRowDelegate::kActionPart}));
        QCOMPARE(tapped.at(1), QVariantList({0, RecordListView::kRowPart}));
        QCOMPARE(list.parts(0).row.height(), 68);
    }

    void keysTakeTheCurrentRow_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
        QTest::newRow("space") << int(Qt::Key_Space);
    }

    void keysTakeTheCurrentRow() {
        QFETCH(int, key);
        ShownList list(suppliers(4));
        QVERIFY(QTest::qWaitForWindowActive(list.window.get(), kBackstopMs));
        QSignalSpy tapped(list.view, &RecordListView::tapped);
        list.view->setFocus(Qt::TabFocusReason);
        QCOMPARE(list.view->currentIndex().row(), 0);
        QTest::keyClick(list.view, Qt::Key_Down);
        QTest::keyClick(list.view, Qt::Key_Down);
        QTest::keyClick(list.view, Qt::Key_Up);
        QCOMPARE(tapped.size(), 0);
        QTest::keyClick(list.view, Qt::Key(key));
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.at(0), QVariantList({1, RecordListView::kRowPart}));
    }

    // The current row shows the focus once the keyboard moves in the list,
    // not when a tap or the page gives the list the focus.
    void theKeyboardShowsTheCurrentRow() {
        ShownList list(suppliers(3));
        QVERIFY(QTest::qWaitForWindowActive(list.window.get(), kBackstopMs));
        const QColor ring = PosTheme::colour(PosTheme::Colour::primary);
        const auto ringed = [&](int row) {
            const QImage shot = list.shot();
            const QRect card = list.parts(row).row;
            int count = 0;
            for (int x = card.left(); x <= card.right(); ++x) {
                for (const int y : {card.top(), card.bottom()}) {
                    const QColor seen = shot.pixelColor(x, y);
                    count += qAbs(seen.red() - ring.red()) + qAbs(seen.green() - ring.green()) +
                                         qAbs(seen.blue() - ring.blue()) <
                                     40
                                 ? 1
                                 : 0;
                }
            }
            return count > card.width();
        };
        list.view->setFocus(Qt::OtherFocusReason);
        QVERIFY(list.view->hasFocus());
        QVERIFY(!ringed(0));
        QTest::keyClick(list.view, Qt::Key_Down);
        QCOMPARE(list.view->currentIndex().row(), 1);
        QVERIFY(ringed(1));
        QVERIFY(!ringed(0));
        list.tap(list.parts(2).row.center());
        QVERIFY(!ringed(2));
        QVERIFY(!ringed(1));
        list.view->clearFocus();
        list.view->setFocus(Qt::TabFocusReason);
        QVERIFY(ringed(list.view->currentIndex().row()));
    }

    // A real wheel notch from the window system: the list moves; a list as
    // tall as its rows leaves the wheel to the page that scrolls it.
    void wheelScrollsTheList_data() {
        QTest::addColumn<bool>("fitsRows");
        QTest::newRow("the list scrolls") << false;
        QTest::newRow("the page scrolls") << true;
    }

    void wheelScrollsTheList() {
        QFETCH(bool, fitsRows);
        QScrollArea page;
        page.setWidgetResizable(true);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        auto* view = new RecordListView(column);
        auto* model = new RecordList<Supplier>(
            [](const Supplier& s) {
                return RecordRow{s.name, s.code, s.balance};
            },
            view);
        view->setRecordDelegate(new RecordRowDelegate(cardLook(), view));
        view->setModel(model);
        view->setFitsRows(fitsRows);
        model->setRecords(suppliers(200));
        layout->addWidget(view);
        if (!fitsRows) {
            view->setFixedHeight(300);
        }
        page.setWidget(column);
        page.resize(420, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page, kBackstopMs));
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QCOMPARE(page.verticalScrollBar()->value(), 0);
        QWindow* window = page.windowHandle();
        const QPoint at = view->viewport()->mapTo(&page, QPoint(view->viewport()->width() / 2, 60));
        QWindowSystemInterface::handleWheelEvent(window, at, window->mapToGlobal(at), QPoint(),
                                                 QPoint(0, -120));
        QWindowSystemInterface::flushWindowSystemEvents();
        if (fitsRows) {
            QVERIFY2(page.verticalScrollBar()->value() > 0, "the page did not move");
            QCOMPARE(view->height(), view->heightForWidth(view->width()));
        } else {
            QVERIFY2(view->verticalScrollBar()->value() > 0, "the list did not move");
            QCOMPARE(page.verticalScrollBar()->value(), 0);
        }
    }

    // Right to left the row is the mirror image of itself: the badge at the
    // right, the amount and the chevron at the left, the texts from the right.
    void rowsReadRightToLeft() {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        ShownList list(suppliers(1), cardLook(), {600, 200});
        QVERIFY(QTest::qWaitForWindowExposed(list.window.get(), kBackstopMs));
        const RecordRowDelegate::Parts at = list.parts(0);
        QVERIFY(at.leading.left() > at.title.right());
        QVERIFY(at.trailing.right() < at.title.left());
        QVERIFY(at.chevron.right() < at.title.left());
        const QImage shot = list.shot();
        const QColor paper = PosTheme::colour(PosTheme::Colour::surface);
        const QRect title = inkedBounds(shot, at.title, paper);
        QVERIFY(!title.isEmpty());
        // The title stands at the right end of its room.
        QVERIFY(at.title.right() - title.right() < 4);
        QVERIFY(!inkedBounds(shot, at.chevron, paper).isEmpty());
    }

    // Texts from the server in a right-to-left interface: each cell reads as
    // written (a name's final stop at its end, a code and a tax number in
    // their order, markup as its characters), and the cells mirror.
    void cellsReadAsWritten_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<RecordRow>("row");
        const RecordRow company{.title = u"Padaria São João, Lda."_s,
                                .detail = u"C0001 · 503504564"_s,
                                .trailing = u"1 Un · 0.80"_s,
                                .leading = u"6"_s};
        const RecordRow markup{.title = u"<b>Silva</b> & Filhos (Porto)"_s,
                               .detail = u"503504564 · 17"_s,
                               .trailing = u"12,50 €"_s,
                               .leading = u"C-17"_s};
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const char* side = direction == Qt::LeftToRight ? "left to right" : "right to left";
            QTest::addRow("company, %s", side) << direction << company;
            QTest::addRow("markup, %s", side) << direction << markup;
        }
    }
    void cellsReadAsWritten() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(RecordRow, row);
        QApplication::setLayoutDirection(direction);
        QWidget window;
        auto* view = new RecordListView(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        RecordRowDelegate::Look look;
        look.frame = RecordRowDelegate::Look::Frame::band;
        look.leading = RecordRowDelegate::Look::Leading::code;
        auto* delegate = new RecordRowDelegate(look, view);
        view->setRecordDelegate(delegate);
        auto* rows = new RecordList<RecordRow>([](const RecordRow& shown) { return shown; }, view);
        view->setModel(rows);
        rows->setRecords({row});
        window.resize(600, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kBackstopMs));
        const QModelIndex first = rows->index(0, 0);
        const RecordRowDelegate::Parts at =
            delegate->parts(view->visualRect(first), first, direction);
        const QList<DrawnRun> runs = drawnRuns(view->viewport());
        QCOMPARE(readLeftToRight(runs, at.title), row.title);
        QCOMPARE(readLeftToRight(runs, at.detail), row.detail);
        QCOMPARE(readLeftToRight(runs, at.trailing), row.trailing);
        QCOMPARE(readLeftToRight(runs, at.leading), row.leading);
        // The code leads, the amount ends the row, whichever way it reads.
        const bool mirrored = direction == Qt::RightToLeft;
        QCOMPARE(at.leading.left() > at.title.right(), mirrored);
        QCOMPARE(at.trailing.right() < at.title.left(), mirrored);
        // The name stands at its cell's leading side.
        QRectF name;
        for (const DrawnRun& run : runsIn(runs, at.title)) {
            name |= run.box;
        }
        QVERIFY(mirrored ? at.title.right() + 1 - name.right() < 2
                         : name.left() - at.title.left() < 2);
    }

    // A card in either direction: its texts and its figure each read as
    // written in its own place, the ends and the figure mirror with the card,
    // and each end takes its own taps.
    void cardsReadAsWritten_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<RecordRow>("row");
        const RecordRow company{.title = u"Padaria São João, Lda."_s,
                                .detail = u"C0001 · 503504564"_s,
                                .trailing = u"0,80 € / Un"_s,
                                .leading = u"2,5"_s};
        const RecordRow markup{.title = u"<b>Silva</b> & Filhos (Porto)"_s,
                               .detail = u"CX<b>1</b> · Stock"_s,
                               .trailing = u"12,50 €"_s,
                               .leading = u"10"_s};
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const char* side = direction == Qt::LeftToRight ? "left to right" : "right to left";
            QTest::addRow("company, %s", side) << direction << company;
            QTest::addRow("markup, %s", side) << direction << markup;
        }
    }
    void cardsReadAsWritten() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(RecordRow, row);
        QApplication::setLayoutDirection(direction);
        QWidget window;
        auto* view = new RecordListView(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        using Card = RecordCardDelegate;
        Card::Look look;
        const Card::TextStyle plain;
        look.texts = {
            Card::Block{.role = RecordListModel::TitleRole, .style = plain, .maxLines = 2},
            Card::Block{.role = RecordListModel::DetailRole, .style = plain},
            Card::Block{.role = RecordListModel::TrailingRole, .style = plain}};
        look.figures = {Card::Block{.role = RecordListModel::LeadingRole, .style = plain}};
        look.figureWidth = 60;
        look.ends = {
            Card::End{.part = 1, .side = Card::End::Side::leading, .face = Card::End::Face::minus},
            Card::End{.part = 2, .side = Card::End::Side::trailing, .face = Card::End::Face::plus}};
        auto* delegate = new Card(look, view);
        view->setRecordDelegate(delegate);
        auto* rows = new RecordList<RecordRow>([](const RecordRow& shown) { return shown; }, view);
        view->setModel(rows);
        rows->setRecords({row});
        window.resize(600, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kBackstopMs));
        const QModelIndex first = rows->index(0, 0);
        const Card::Parts at = delegate->parts(view->visualRect(first), first, direction);
        const QList<DrawnRun> runs = drawnRuns(view->viewport());
        const QRect title = delegate->textOf(at, RecordListModel::TitleRole);
        QCOMPARE(readLeftToRight(runs, title), row.title);
        QCOMPARE(readLeftToRight(runs, delegate->textOf(at, RecordListModel::DetailRole)),
                 row.detail);
        QCOMPARE(readLeftToRight(runs, delegate->textOf(at, RecordListModel::TrailingRole)),
                 row.trailing);
        QCOMPARE(readLeftToRight(runs, at.figures.at(0)), row.leading);
        // The minus leads, then the figure, then the texts; the plus ends the card.
        const QRect minus = delegate->endOf(at, 1);
        const QRect plus = delegate->endOf(at, 2);
        const bool mirrored = direction == Qt::RightToLeft;
        QCOMPARE(minus.left() > at.figures.at(0).right(), mirrored);
        QCOMPARE(at.figures.at(0).left() > title.right(), mirrored);
        QCOMPARE(plus.right() < title.left(), mirrored);
        QCOMPARE(view->partAt(first, minus.center()), 1);
        QCOMPARE(view->partAt(first, plus.center()), 2);
        QCOMPARE(view->partAt(first, title.center()), int(RecordListView::kRowPart));
    }

    // Choosing another row redraws the two rows concerned, the records kept;
    // the same list again changes nothing, another one is a new list.
    void choosingRedrawsTwoRows() {
        ShownList list(suppliers(50));
        QSignalSpy changed(list.model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(list.model, &QAbstractItemModel::modelReset);
        list.model->setChosenRow(3);
        list.model->setChosenRow(5);
        list.model->setChosenRow(5);
        QCOMPARE(changed.size(), 3);
        const auto rows = [&changed](int at) {
            return std::pair{changed.at(at).at(0).toModelIndex().row(),
                             changed.at(at).at(1).toModelIndex().row()};
        };
        QCOMPARE(rows(0), std::pair(3, 3));
        QCOMPARE(rows(1), std::pair(3, 3));
        QCOMPARE(rows(2), std::pair(5, 5));
        QVERIFY(!list.model->setRecords(list.model->records()));
        QCOMPARE(reset.size(), 0);
        QVERIFY(list.model->setRecords(suppliers(50)));
        QCOMPARE(reset.size(), 1);
        QCOMPARE(list.model->chosenRow(), -1);
    }

    // Choosing a row far from the one chosen before paints those two and no
    // tile between them.
    void choosingPaintsTheTwoRowsAlone() {
        ShownList list(suppliers(60), RecordRowDelegate::Look(), {674, 600});
        auto* log = new PaintLogDelegate(list.view);
        list.view->setRecordDelegate(log);
        list.view->setTiles(110, 6, 1.15);
        QVERIFY(QTest::qWaitForWindowExposed(list.window.get(), kBackstopMs));
        POS_TRY_VERIFY(log->painted.contains(0));
        log->painted.clear();
        list.model->setChosenRow(0);
        POS_TRY_VERIFY(log->painted.contains(0));
        const int far = 30;
        QVERIFY(list.view->viewport()->rect().contains(list.view->visualRect(list.index(far))));
        log->painted.clear();
        list.model->setChosenRow(far);
        POS_TRY_VERIFY(log->painted.contains(far));
        QCOMPARE(log->painted, QSet<int>({0, far}));
    }

    void tilesFillTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("wide") << 674 << 6 << Qt::LeftToRight;
        QTest::newRow("narrow") << 380 << 4 << Qt::LeftToRight;
        QTest::newRow("a width the cells divide") << 654 << 6 << Qt::LeftToRight;
        QTest::newRow("wide, right to left") << 674 << 6 << Qt::RightToLeft;
    }

    // As many columns of at most 110 as fit, 6 apart, each 1.15 times as
    // wide as high; the rows from the leading edge to the other.
    void tilesFillTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(Qt::LayoutDirection, direction);
        QApplication::setLayoutDirection(direction);
        ShownList list(suppliers(20), RecordRowDelegate::Look(), {width, 600});
        list.view->setRecordDelegate(new TileDelegate(list.view));
        list.view->setTiles(110, 6, 1.15);
        list.view->setFitsRows(true);
        QVERIFY(QTest::qWaitForWindowExposed(list.window.get(), kBackstopMs));
        POS_TRY_VERIFY(list.view->visualRect(list.index(0)).isValid());
        QList<QRect> tiles;
        for (int row = 0; row < 20; ++row) {
            tiles.append(list.view->tileRect(list.view->visualRect(list.index(row))));
        }
        const QRect first = tiles.first();
        QVERIFY(first.width() <= 110);
        QCOMPARE(first.height(), qRound(first.width() / 1.15));
        // What shows of the view, in the viewport's terms.
        const QRect shown(list.view->viewport()->mapFrom(list.view, QPoint()), list.view->size());
        int inFirstRow = 0;
        for (const QRect& tile : tiles) {
            QVERIFY(shown.contains(tile));
            inFirstRow += tile.top() == first.top() ? 1 : 0;
        }
        QCOMPARE(inFirstRow, columns);
        QCOMPARE(first.top(), shown.top());
        const bool leftToRight = direction == Qt::LeftToRight;
        const int gap =
            leftToRight ? tiles[1].left() - first.right() - 1 : first.left() - tiles[1].right() - 1;
        QCOMPARE(gap, 6);
        QCOMPARE(tiles[columns].top() - first.bottom() - 1, 6);
        // The row runs from edge to edge, but for the pixels a whole division leaves.
        const QRect last = tiles[columns - 1];
        QCOMPARE(leftToRight ? first.left() : first.right(),
                 leftToRight ? shown.left() : shown.right());
        const int short_ = leftToRight ? shown.right() - last.right() : last.left() - shown.left();
        QVERIFY2(short_ >= 0 && short_ <= columns, qPrintable(QString::number(short_)));
    }

    // A row of a list that the page scrolls as a whole is brought into the
    // page's sight.
    void revealBringsTheRowIntoThePage() {
        PagedList paged;
        QScrollArea& page = paged.page;
        RecordListView* view = paged.view;
        RecordList<Supplier>* model = paged.model;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kBackstopMs));
        view->reveal(45);
        const QRect row = view->visualRect(model->index(45, 0));
        const QRect shown(view->viewport()->mapTo(page.viewport(), row.topLeft()), row.size());
        QVERIFY(page.verticalScrollBar()->value() > 0);
        QVERIFY2(page.viewport()->rect().contains(shown),
                 qPrintable(u"row at %1..%2"_s.arg(shown.top()).arg(shown.bottom())));
    }

    // A tap on a row that the page shows only in part leaves the page where
    // it is, so that a second tap lands on the same row; the keyboard's row
    // is brought into sight.
    void aTapLeavesThePageWhereItIs() {
        PagedList paged;
        QScrollArea& page = paged.page;
        RecordListView* view = paged.view;
        RecordList<Supplier>* model = paged.model;
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page, kBackstopMs));
        // The first row that runs past the bottom of the page.
        int cut = 0;
        while (view->viewport()
                   ->mapTo(page.viewport(), view->visualRect(model->index(cut, 0)).bottomLeft())
                   .y() < page.viewport()->height()) {
            ++cut;
        }
        const QPoint spot = view->visualRect(model->index(cut, 0)).topLeft() + QPoint(40, 4);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, spot);
        QVERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex().row(), cut);
        QCOMPARE(page.verticalScrollBar()->value(), 0);

        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), cut + 1);
        const QRect row = view->visualRect(model->index(cut + 1, 0));
        const QRect shown(view->viewport()->mapTo(page.viewport(), row.topLeft()), row.size());
        QVERIFY(page.verticalScrollBar()->value() > 0);
        QVERIFY(page.viewport()->rect().contains(shown));
    }
};

QTEST_MAIN(TstRecordList)
#include "tst_record_list.moc"
