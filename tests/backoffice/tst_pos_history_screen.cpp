// The document history against the test back office over TLS: the list of
// closed sales, the filter as a person types, and the reopening of a document
// into the preview inside a real navigator.
#include "backoffice/history_list_model.h"
#include "backoffice/pos_history_screen.h"
#include "client/pos_iva_parser.h"
#include "client/pos_service.h"
#include "closed_sales.h"
#include "documents/pos_invoice_preview_screen.h"
#include "i18n/pos_locale_catalog.h"
#include "platform/memory_preference_store.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "ui/frame_locale.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Fields = QList<std::pair<QString, QString>>;

// Each row becomes one Table element, its fields in the order given, so a test can repeat a name,
// leave a value blank or spell a key differently. Without rows the NewDataSet stays empty.
QString documentsReply(const QList<Fields>& rows) {
    QString body;
    for (const Fields& row : rows) {
        body += u"<Table>"_s;
        for (const auto& [name, value] : row) {
            // %1 stands twice, for the opening and the closing tag. The two-argument arg() fills
            // all places in one pass, so a value that itself holds "%1" is not expanded again.
            body += u"<%1>%2</%1>"_s.arg(name, value);
        }
        body += u"</Table>"_s;
    }
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><MobResponse "
           "xmlns=\"urn:pos/\"><MobResult><NewDataSet>"_s +
           body + u"</NewDataSet></MobResult></MobResponse></soap:Body></soap:Envelope>"_s;
}

// A reply of the shapes servers send: repeated keys, an empty row, other spellings.
QString writtenList() {
    // Five rows that must come out as three documents: the second 1234 is dropped as a repeat, and
    // the row with a blank Talao, a table and a date is dropped too. What remains has the indexes
    // 0 (FS), 1 (FT) and 2 (NC), which the filter test uses in its data.
    return documentsReply({
        {{u"Talao"_s, u"1234"_s},
         {u"Tipo_Documento"_s, u"FS"_s},
         {u"Serie"_s, u"A"_s},
         {u"Numero_Documento"_s, u"12"_s},
         {u"Data_Talao"_s, u"2024-05-01 10:00:00"_s},
         {u"Valor_Total"_s, u"12,50"_s},
         {u"Nome"_s, u"Joana Silva"_s},
         {u"Contribuinte"_s, u"123456789"_s}},
        // The same key with another total: the first one stays.
        {{u"Talao"_s, u"1234"_s},
         {u"Tipo_Documento"_s, u"FS"_s},
         {u"Serie"_s, u"A"_s},
         {u"Numero_Documento"_s, u"12"_s},
         {u"Data_Talao"_s, u"2024-05-01 10:00:00"_s},
         {u"Valor_Total"_s, u"99,00"_s}},
        // A table and a date only.
        {{u"Talao"_s, u""_s}, {u"Mesa"_s, u"5"_s}, {u"Data_Talao"_s, u"2024-05-02"_s}},
        {{u"TALAO"_s, u"77"_s},
         {u"Tipo_Documento"_s, u"FT"_s},
         {u"Data_Talao"_s, u"2024-06-11 18:00:00"_s},
         {u"Mesa"_s, u"4"_s}},
        {{u"Tipo_Documento"_s, u"NC"_s},
         {u"Numero_Documento"_s, u"3"_s},
         {u"Valor_Total"_s, u"-4,00"_s}},
    });
}

}  // namespace

// Test data columns carry their values by meta type. ScriptedReply is a column type in two of the
// data functions below, so it is registered here, at global scope and ahead of the class.
Q_DECLARE_METATYPE(ScriptedReply)

class TstPosHistoryScreen : public QObject {
    Q_OBJECT

  private:
    // Made anew for each test. It must outlive m_nav, because the pages on the navigator work with
    // its session and its server.
    std::unique_ptr<SignedInBackOffice> m_office;
    // Shared with the preview factory that open() builds. init() replaces it, so no stored
    // preference passes from one test to the next.
    std::shared_ptr<MemoryPreferenceStore> m_store;
    // Holds the pushed pages and the dialogs above them; destroying it in cleanup() ends the
    // screen under test.
    std::unique_ptr<Navigator> m_nav;
    // A plain pointer to the page that open() pushed. Nothing here deletes it, and cleanup()
    // clears it as soon as the navigator is gone. The helpers below use it unchecked, so a test
    // calls open() first.
    PosHistoryScreen* m_screen = nullptr;
    // Texts of the notifications sent by the screen's state, in order of arrival. Tests use it
    // both to wait for a failure and to prove that none was reported.
    QStringList m_notes;

    GlobalData session() const { return m_office->session(); }

    // Returns while the list is still loading, so a test that needs cards calls waitLoaded() next.
    // Replies meant for the list must be queued, and sales closed, before this call.
    PosHistoryState& open() {
        PosHistoryScreen::Dependencies deps;
        // The store is captured by value as a shared pointer, so the factory keeps it alive for as
        // long as the screen keeps the factory. The configuration and the preferences of a preview
        // both read from this one store.
        deps.preview = [store = m_store](const PosInvoice& invoice, const GlobalData& s) {
            PosInvoicePreviewState::Dependencies preview;
            preview.config = ConfigService(store);
            preview.preferences = store;
            return new PosInvoicePreviewScreen(invoice, s, preview);
        };
        m_screen = new PosHistoryScreen(session(), deps);
        // Connected before the push, so that a note sent once the page is on the navigator is
        // already caught.
        connect(&m_screen->state(), &ScreenState::notification, this,
                [this](const QString& text) { m_notes.append(text); });
        m_nav->push(m_screen);
        return m_screen->state();
    }

    // Tells that loading has ended, not that it went well: the tests of list failures pass through
    // here too and read errorText() afterwards.
    bool waitLoaded() {
        return waitUntil([this] { return !m_screen->state().loading(); });
    }

    RecordListView* list() const { return m_screen->findChild<RecordListView*>(u"historyList"_s); }

    // The cards the list shows, none while it is hidden.
    int shownCards() const {
        // isVisibleTo() asks whether the list would show if the screen did. The count therefore
        // holds even while a preview covers the screen, where isVisible() would be false.
        return list()->isVisibleTo(m_screen) ? list()->model()->rowCount() : 0;
    }

    // Each shown card as "number | customer | total".
    QStringList cardTexts() const {
        QStringList texts;
        for (int row = 0; row < shownCards(); ++row) {
            // The texts come from the model's roles and not from the painted card, so a name that
            // is cut short on a narrow card is still compared whole.
            const QModelIndex index = list()->model()->index(row, 0);
            texts.append(index.data(HistoryListModel::NumberLineRole).toString() + u" | "_s +
                         index.data(HistoryListModel::CustomerRole).toString() + u" | "_s +
                         index.data(HistoryListModel::TotalRole).toString());
        }
        return texts;
    }

    // Asks the delegate itself where it lays out the parts of a card, so taps and pixel checks
    // follow its real layout. The rectangles are in the coordinates of the list's viewport, and
    // the row must exist.
    RecordRowDelegate::Parts cardParts(int row) const {
        const QModelIndex index = list()->model()->index(row, 0);
        const auto* cards = qobject_cast<RecordRowDelegate*>(list()->itemDelegate());
        return cards->parts(list()->visualRect(index), index, list()->layoutDirection());
    }

    // The gap between two cards; half of it below a card is a point that belongs to no card.
    int cardSpacing() const {
        return qobject_cast<RecordRowDelegate*>(list()->itemDelegate())->look().spacing;
    }

    // A tap, press and release, on the middle of a card.
    void tapCard(int row) {
        // The click goes to the viewport and not to the list, because an item view receives its
        // mouse events there and the card rectangles are in its coordinates.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cardParts(row).row.center());
    }

    QLineEdit* searchField() const { return m_screen->findChild<QLineEdit*>(u"historySearch"_s); }

    // Replaces whatever filter there was, then sends the text key by key to the field itself. This
    // works without keyboard focus, so it proves nothing about where the focus is;
    // typingAtOnceFiltersTheList() covers that.
    void type(const QString& text) {
        searchField()->clear();
        // clear() changes the text from code, which QLineEdit reports by textChanged but not by
        // textEdited. Emptying the state as well gives the same start whichever signal the screen
        // follows.
        m_screen->state().setSearchText(QString());
        QTest::keyClicks(searchField(), text);
    }

    // The list and the single documents are read over the same route, so on "Mob:POS.Get" index 0
    // is the loading of the list and index 1 the first document opened.
    QList<RecordedRequest> requestsOf(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

    // Sells two CAFE and one TOSTA through the session and returns the ticket number, which
    // callers check for being empty. The amount fits the prices seen on reopening: 2 x 0,80 + 3,50
    // = 5,10. The ampersand in the name has to come back intact from the XML.
    QString closeSale() {
        return ClosedSale{.lines = {{u"CAFE"_s, 2}, {u"TOSTA"_s, 1}},
                          .amount = u"5.10"_s,
                          .vatNumber = u"501234567"_s,
                          .name = u"Silva & Filhos, Lda"_s}
            .close(session());
    }

    // Null while the page on top is of another type, which makes it usable as the condition to
    // wait for.
    PosInvoicePreviewScreen* preview() const {
        return qobject_cast<PosInvoicePreviewScreen*>(m_nav->currentPage());
    }

    // Taps the first card and waits until the reopening is over.
    bool reopenFirst() {
        // Without a card there is no rectangle to tap, so the caller's QVERIFY fails here instead.
        if (shownCards() == 0) {
            return false;
        }
        tapCard(0);
        // Also true when the reopening failed or had no ticket number to ask for. Callers look at
        // preview() or m_notes to learn which it was.
        return waitUntil([this] { return !m_screen->state().reopening(); });
    }

  private slots:
    // Theme and locale hold for the whole process, so they are set once. The Portuguese labels and
    // the surface colour that the tests compare against depend on them.
    void initTestCase() {
        PosTheme::apply(*qApp);
        FrameLocale::set(PosLocaleCatalog::ptPt().locale());
    }

    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        // The sample shop is set up before the server starts, so the first request already finds
        // it. Replies queued later with enqueue() take precedence for one request each.
        BackOfficeActions::openSampleShop(m_office->server());
        QVERIFY(m_office->server().start());
        m_store = std::make_shared<MemoryPreferenceStore>();
        m_nav = std::make_unique<Navigator>();
        // The wide layout is the default here; the test of the card widths resizes the window
        // before it opens the screen.
        m_nav->resize(1280, 800);
        // The window has to be really shown for the focus, the keyboard events and the visibility
        // checks to work.
        m_nav->show();
        m_notes.clear();
    }

    void cleanup() {
        // The order matters: the navigator goes first, with its pages, while the session and the
        // server they use still exist. Only then is the pointer to the screen dropped and the back
        // office closed.
        m_nav.reset();
        m_screen = nullptr;
        m_office.reset();
        // Carries out the pending deleteLater() calls now, so that no object of this test is
        // destroyed in the middle of the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void listsTheClosedSalesNewestFirst() {
        QVERIFY(!closeSale().isEmpty());
        const ClosedSale water{.table = u"3"_s, .lines = {{u"AGUA"_s, 3}}, .amount = u"3.00"_s};
        QVERIFY(!water.close(session()).isEmpty());
        PosHistoryState& state = open();
        // Checked before waitLoaded() lets the event loop run, while the reply cannot have been
        // handled yet: the list must not be reloaded during a load.
        QVERIFY(!m_screen->findChild<QToolButton*>(u"historyRefresh"_s)->isEnabled());
        QVERIFY(waitLoaded());
        const QList<RecordedRequest> requests = requestsOf(u"Mob:POS.Get"_s);
        // Opening the screen asks once, with version 0.2 and "%" in place of a ticket number. A
        // single document is asked for with version 2.0 and its ticket.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].version, u"0.2"_s);
        QCOMPARE(requests[0].query, u"%"_s);
        const auto& tickets = m_office->server().world().tickets;
        // The water was sold second, so tickets[1] stands on the first card. That sale has no name
        // and shows the general "Consumidor final". The totals keep the point with which they were
        // sent.
        QCOMPARE(
            cardTexts(),
            (QStringList{u"FS A/2 "_s + tickets[1].date + u" | Consumidor final | 3.00"_s,
                         u"FS A/1 "_s + tickets[0].date + u" | Silva & Filhos, Lda | 5.10"_s}));
        // documents() has the order of the cards, so index 1 is the older sale, the one with a VAT
        // number.
        QCOMPARE(state.documents()[1].customerVat, u"501234567"_s);
        QVERIFY(searchField()->isVisibleTo(m_screen));
    }

    void readsTheRowsAsServersWriteThem() {
        m_office->server().enqueue(ScriptedReply::text(writtenList()), u"Mob:POS.Get"_s);
        PosHistoryState& state = open();
        QVERIFY(waitLoaded());
        QCOMPARE(cardTexts(),
                 (QStringList{u"FS A/12 2024-05-01 10:00:00 | Joana Silva | 12,50"_s,
                              u"FT Talao 77 2024-06-11 18:00:00 | Consumidor final | -"_s,
                              u"NC 3 | Consumidor final | -4,00"_s}));
        QCOMPARE(state.documents().size(), 3);
        // The key was sent as TALAO, so names are matched without regard to case.
        QCOMPARE(state.documents()[1].ticket, u"77"_s);
        QCOMPARE(state.documents()[1].table, u"4"_s);
        // The fields of the row remain readable under the name they were sent with, beside the
        // values taken from them.
        QCOMPARE(state.documents()[0].raw.value(u"Nome"), std::optional<QString>(u"Joana Silva"_s));
    }

    void filtersAsThePersonTypes_data() {
        QTest::addColumn<QString>("search");
        // Indexes into the three documents of writtenList(), in the order of the list.
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("a total with a comma") << u"12,50"_s << QList<int>{0};
        // The total was sent as 12,50, so the point has to find the comma.
        QTest::newRow("a total with a point") << u"12.50"_s << QList<int>{0};
        // Finds the document of 2024-05-01, with the month written before the day and a slash in
        // place of the dash.
        QTest::newRow("day and month") << u"05/01"_s << QList<int>{0};
        QTest::newRow("shown number, any case") << u"ft talao"_s << QList<int>{1};
        // The start of 123456789 is enough, although no card text holds the VAT number.
        QTest::newRow("VAT number") << u"123456"_s << QList<int>{0};
        // Blanks count as no filter, so all three stay and the clear action stays hidden, while
        // searchText() keeps the blanks as typed.
        QTest::newRow("blanks only") << u"   "_s << QList<int>{0, 1, 2};
        QTest::newRow("nothing matches") << u"zzz"_s << QList<int>{};
    }

    void filtersAsThePersonTypes() {
        QFETCH(QString, search);
        QFETCH(QList<int>, shown);
        m_office->server().enqueue(ScriptedReply::text(writtenList()), u"Mob:POS.Get"_s);
        PosHistoryState& state = open();
        QVERIFY(waitLoaded());
        // Taken before the filter is set, so that the expected cards can be picked from it by
        // index.
        const QStringList whole = cardTexts();
        type(search);
        QCOMPARE(state.searchText(), search);
        // filtered() gives positions in documents(), not copies. They are turned to int here to
        // compare with the data column.
        QList<int> passing;
        for (const qsizetype index : state.filtered()) {
            passing.append(int(index));
        }
        QCOMPARE(passing, shown);
        QCOMPARE(shownCards(), shown.size());
        // The cards are the documents found, in the list's order.
        QStringList found;
        for (const int index : shown) {
            found.append(whole.value(index));
        }
        QCOMPARE(cardTexts(), found);
        QVERIFY(searchField()->isVisibleTo(m_screen));
        auto* none = m_screen->findChild<QLabel*>(u"historyNoneFound"_s);
        // The label and the cards exclude each other: it shows just when the filter leaves
        // nothing, and the search field stays so that the text can be changed.
        QCOMPARE(none->isVisibleTo(m_screen), shown.isEmpty());
        QCOMPARE(none->text(), u"Nenhum documento encontrado."_s);
        auto* clear = m_screen->findChild<QAction*>(u"historyClear"_s);
        QCOMPARE(clear->isVisible(), !search.trimmed().isEmpty());
        // One picture is enough, and the file name is the same for all data rows, so a single row
        // saves it.
        if (QTest::currentDataTag() == QByteArray("a total with a comma")) {
            saveSnapshot(m_nav.get(), {1280, 800}, u"history_filtered"_s);
        }
        if (!shown.isEmpty()) {
            // A tap on the first card opens the first document found.
            tapCard(0);
            QVERIFY(waitUntil([this] { return !m_screen->state().reopening(); }));
            const QList<RecordedRequest> reads = requestsOf(u"Mob:POS.Get"_s);
            QCOMPARE(reads.size(), 2);
            // Guards against opening by card row instead of by document. With "ft talao" the one
            // card is row 0 but document 1, so the server must be asked for 77 and not for 1234.
            QCOMPARE(reads[1].query, state.documents()[shown.first()].ticket);
        }
        // Clearing empties the field and brings back all three cards, also when blanks were typed
        // and the action was hidden.
        clear->trigger();
        QCOMPARE(searchField()->text(), QString());
        QCOMPARE(shownCards(), 3);
    }

    // What is typed once the list shows, before any tap, filters it; so does
    // what is typed back from a reopened document's preview.
    void typingAtOnceFiltersTheList() {
        QVERIFY(!closeSale().isEmpty());
        const ClosedSale water{.table = u"3"_s, .lines = {{u"AGUA"_s, 3}}, .amount = u"3.00"_s};
        QVERIFY(!water.close(session()).isEmpty());
        // Keys sent to a window reach the widget with the focus, which needs the window to be
        // active.
        QVERIFY(QTest::qWaitForWindowActive(m_nav.get(), kBackstopMs));
        open();
        QVERIFY(waitLoaded());
        // Sends the keys to the window and not to the field, unlike type(). They land in the field
        // only if the screen has given it the focus by itself. Characters must fit Latin-1.
        const auto keyboard = [this](const QString& text) {
            for (const QChar c : text) {
                QTest::keyClick(m_nav->windowHandle(), c.toLatin1());
            }
        };
        keyboard(u"silva"_s);
        QCOMPARE(searchField()->text(), u"silva"_s);
        QCOMPARE(shownCards(), 1);

        QVERIFY(reopenFirst());
        POS_TRY_VERIFY(preview() != nullptr);
        QVERIFY(m_nav->pop());
        POS_TRY_VERIFY(m_screen->isVisible());
        // Takes the last letter, "silva" to "silv", and the x makes "silvx". This holds only if
        // the field has the focus again, with its text kept, nothing selected and the cursor at
        // the end.
        QTest::keyClick(m_nav->windowHandle(), Qt::Key_Backspace);
        keyboard(u"x"_s);
        QCOMPARE(searchField()->text(), u"silvx"_s);
        QCOMPARE(shownCards(), 0);
    }

    void cardsAreWholeAtEveryWidth_data() {
        QTest::addColumn<QSize>("window");
        // An empty text means no filter and three cards; "silva" leaves the two whose customer is
        // called so.
        QTest::addColumn<QString>("search");
        QTest::newRow("1280x800") << QSize(1280, 800) << QString();
        QTest::newRow("1280x800, filtered") << QSize(1280, 800) << u"silva"_s;
        QTest::newRow("narrow") << QSize(390, 844) << QString();
        QTest::newRow("narrow, filtered") << QSize(390, 844) << u"silva"_s;
    }

    // What a person sees of each card: all of it inside the window, as tall
    // as every other, its outline whole, the total and the chevron drawn, and
    // the number and the customer cut before they reach them.
    void cardsAreWholeAtEveryWidth() {
        QFETCH(QSize, window);
        QFETCH(QString, search);
        // The first card has a long series, a long name and a wide total that compete for the same
        // line. The second has no total, and the third is short and negative.
        m_office->server().enqueue(
            ScriptedReply::text(documentsReply({
                {{u"Talao"_s, u"1"_s},
                 {u"Tipo_Documento"_s, u"FS"_s},
                 {u"Serie"_s, u"LOJA-CENTRO"_s},
                 {u"Numero_Documento"_s, u"123456"_s},
                 {u"Data_Talao"_s, u"2024-05-01 10:00:00"_s},
                 {u"Valor_Total"_s, u"123 456 789,00"_s},
                 {u"Nome"_s, u"Sociedade de Construções e Obras Públicas do Norte, Silva Lda"_s}},
                {{u"Talao"_s, u"2"_s}, {u"Tipo_Documento"_s, u"FT"_s}, {u"Nome"_s, u"Joana"_s}},
                {{u"Talao"_s, u"3"_s},
                 {u"Tipo_Documento"_s, u"NC"_s},
                 {u"Valor_Total"_s, u"-4,00"_s},
                 {u"Nome"_s, u"Silva & Filhos"_s}},
            })),
            u"Mob:POS.Get"_s);
        // Resized before the screen opens, so the cards are laid out for this width from the
        // start.
        m_nav->resize(window);
        open();
        QVERIFY(waitLoaded());
        if (!search.isEmpty()) {
            type(search);
        }
        QCOMPARE(shownCards(), search.isEmpty() ? 3 : 2);
        const QImage shot = renderPage(m_nav.get(), window);
        if (search.isEmpty()) {
            saveSnapshot(m_nav.get(), window,
                         u"history_%1x%2"_s.arg(window.width()).arg(window.height()));
        }
        // Card rectangles are relative to the viewport and the picture to the navigator. This
        // offset leads from one to the other, at one picture pixel for each unit.
        const QPoint origin = list()->viewport()->mapTo(m_nav.get(), QPoint());
        const QRgb paper = PosTheme::colour(PosTheme::Colour::surface).rgb();
        // Counts the pixels that differ at all from the surface colour, so the soft edges of
        // letters count as ink. The bounds are inclusive because QRect::right() and bottom() name
        // the last pixel inside; an empty area gives 0.
        const auto inked = [&](const QRect& area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    count += shot.pixel(origin + QPoint(x, y)) != paper ? 1 : 0;
                }
            }
            return count;
        };
        // The first card sets the measure, and the others must match it exactly.
        const int height = cardParts(0).row.height();
        QVERIFY(height >= 64);
        for (int row = 0; row < shownCards(); ++row) {
            const RecordRowDelegate::Parts at = cardParts(row);
            // The whole card has to lie in the viewport without scrolling.
            QVERIFY(list()->viewport()->rect().contains(at.row));
            QCOMPARE(at.row.height(), height);
            const QString total =
                list()->model()->index(row, 0).data(HistoryListModel::TotalRole).toString();
            // Holds for the card without a total too, since a "-" is drawn there. The text is
            // passed along to name the card if the check fails.
            QVERIFY2(inked(at.trailing) > 0, qPrintable(total));
            QVERIFY(inked(at.chevron) > 0);
            // The space between the texts and the end column stays empty.
            const int textsEnd = std::max(at.title.right(), at.detail.right());
            const int endStart = std::min(at.trailing.left(), at.chevron.left());
            QVERIFY(endStart - textsEnd > 4);
            // Ten units are left off above and below, so that the outline of the card is not
            // counted as ink.
            QCOMPARE(inked(QRect(textsEnd + 1, at.row.top() + 10, endStart - textsEnd - 1,
                                 at.row.height() - 20)),
                     0);
            // The outline's bottom edge is drawn across the card.
            const QRect bottom(at.row.left() + 20, at.row.bottom(), at.row.width() - 40, 1);
            // As many inked pixels as the line is wide means that no pixel is missing. The 20
            // units at either end are left out because the corners lie there.
            QCOMPARE(inked(bottom), bottom.width());
        }
    }

    void keysAndTapsOpenOnlyACard_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("space") << int(Qt::Key_Space);
    }

    void keysAndTapsOpenOnlyACard() {
        QFETCH(int, key);
        m_office->server().enqueue(ScriptedReply::text(writtenList()), u"Mob:POS.Get"_s);
        open();
        QVERIFY(waitLoaded());
        // The keys below depend on the focus, which an inactive window does not give.
        QVERIFY(QTest::qWaitForWindowActive(m_nav.get(), kBackstopMs));
        // A tap beside a card, or between two cards, opens nothing.
        const RecordRowDelegate::Parts first = cardParts(0);
        // Four units left of the card is still on the viewport but outside the card.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          QPoint(first.row.left() - 4, first.row.center().y()));
        // Half the spacing below the card's last pixel lies between the first and the second card.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          QPoint(first.row.center().x(), first.row.bottom() + cardSpacing() / 2));
        QCOMPARE(m_screen->state().reopening(), false);
        QCOMPARE(requestsOf(u"Mob:POS.Get"_s).size(), 1);

        // Focus that arrives by Tab makes the first card current without opening it, so one press
        // of Down leads to the second, ticket 77.
        list()->setFocus(Qt::TabFocusReason);
        QCOMPARE(list()->currentIndex().row(), 0);
        QTest::keyClick(list(), Qt::Key_Down);
        QTest::keyClick(list(), Qt::Key(key));
        // The scripted reply was used up by the list and no sale was closed, so reading ticket 77
        // fails. The note of that failure is what shows the key has worked.
        POS_TRY_COMPARE(m_notes.size(), 1);
        const QList<RecordedRequest> get = requestsOf(u"Mob:POS.Get"_s);
        QCOMPARE(get.size(), 2);
        QCOMPARE(get[1].version, u"2.0"_s);
        QCOMPARE(get[1].query, u"77"_s);
        // Only the start is compared; the rest depends on what the server answers.
        QVERIFY(m_notes[0].startsWith(u"Falha ao abrir segunda via: "_s));
    }

    void reopensTheDocumentAsASecondCopy() {
        const QString ticket = closeSale();
        QVERIFY(!ticket.isEmpty());
        // The document reply waits a little, so that the indicator can be seen.
        const TestBackOfficeServer::ActionHandler get =
            m_office->server().handler(u"Mob:POS.Get"_s);
        // The handler in place is copied first and then called from the new one, so the content of
        // the replies stays the same and just their time changes. The list arrives late as well.
        m_office->server().setHandler(
            u"Mob:POS.Get"_s, [get](const RecordedRequest& request, BackOfficeWorld& world) {
                return get(request, world).after(200ms);
            });
        PosHistoryState& state = open();
        QVERIFY(waitLoaded());
        type(u"silva"_s);
        tapCard(0);
        // Checked straight after the tap, before the event loop runs again: the state and the
        // dialog must change at once, so that a second tap finds the screen busy.
        QVERIFY(state.reopening());
        QCOMPARE(m_nav->dialogCount(), 1);
        QCOMPARE(m_nav->currentDialog()->objectName(), u"historyLoadingDialog"_s);
        // A click beside the dialog, on the widget that holds it, must not close it while the
        // document is being read.
        QTest::mouseClick(m_nav->currentDialog()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(m_nav->dialogCount(), 1);
        POS_TRY_VERIFY(preview() != nullptr);
        QCOMPARE(m_nav->dialogCount(), 0);
        QCOMPARE(m_nav->depth(), 2);

        // The first request was the loading of the list and is skipped. One ticket request and one
        // VAT request, both with the ticket number, make up a reopening.
        const QList<RecordedRequest> get2 = requestsOf(u"Mob:POS.Get"_s).mid(1);
        QCOMPARE(get2.size(), 1);
        QCOMPARE(get2[0].version, u"2.0"_s);
        QCOMPARE(get2[0].query, ticket);
        const QList<RecordedRequest> vat = requestsOf(u"Mob:Pos.IVA"_s);
        QCOMPARE(vat.size(), 1);
        QCOMPARE(vat[0].query, ticket);

        const PosInvoice& invoice = preview()->state().invoice();
        QCOMPARE(invoice.customer, (PosInvoiceCustomer{u"Silva & Filhos, Lda"_s, u"501234567"_s}));
        // The invoice shows commas where the sale was sent with points, and the line totals agree:
        // 2 x 0,80 = 1,60 and 1 x 3,50.
        QCOMPARE(invoice.items, (QList<PosInvoiceItem>{
                                    {"CAFE", "Café", "2", "0,80", "23", "1,60", "", ""},
                                    {"TOSTA", "Tosta mista", "1", "3,50", "23", "3,50", "", ""}}));
        // The price includes the tax: 5,10 / 1,23 gives 4,15 as the base, and the 0,95 left is the
        // tax at 23%.
        QCOMPARE(invoice.taxSummary, (QList<PosInvoiceTaxSummary>{{"23,00", "", "4,15", "0,95"}}));
        QCOMPARE(invoice.total, u"5,10"_s);
        QCOMPARE(invoice.internalId, std::optional(ticket));
        QCOMPARE(invoice.uniqueId, u"FS A/1"_s);
        QCOMPARE(invoice.table, std::optional<QString>(u"2"_s));

        // Back from the preview, the list is as it was, filter included.
        QVERIFY(m_nav->pop());
        QCOMPARE(m_nav->currentPage(), m_screen);
        QCOMPARE(searchField()->text(), u"silva"_s);
        QCOMPARE(shownCards(), 1);
        // A reload empties the filter.
        m_screen->findChild<QToolButton*>(u"historyRefresh"_s)->click();
        QVERIFY(waitLoaded());
        // The field and the state are checked apart, since either could keep the old text while
        // the other is emptied.
        QCOMPARE(searchField()->text(), QString());
        QCOMPARE(state.searchText(), QString());
    }

    void refusedOrBlankVatSummaryReadsTheTicket_data() {
        QTest::addColumn<ScriptedReply>("vatReply");
        QTest::newRow("blank") << ScriptedReply::text(u" "_s);
        QTest::newRow("a SOAP fault") << ScriptedReply::fault(u"Resumo indisponível."_s);
    }

    void refusedOrBlankVatSummaryReadsTheTicket() {
        QFETCH(ScriptedReply, vatReply);
        const QString ticket = closeSale();
        QVERIFY(!ticket.isEmpty());
        // Queued on the VAT route alone, so the ticket itself is still read normally.
        m_office->server().enqueue(vatReply, u"Mob:Pos.IVA"_s);
        open();
        QVERIFY(waitLoaded());
        QVERIFY(reopenFirst());
        POS_TRY_VERIFY(preview() != nullptr);
        // Losing the summary is no failure for the person: the document opens and no note appears.
        QCOMPARE(m_notes, QStringList());
        // What the ticket reply itself holds, not the nothing of the refused summary.
        const QString document =
            POS_AWAIT(PosService::getTalaoCompleto(session(), ticket, u"2.0"_s)).value();
        const QList<PosIvaSummary> fromTicket = PosIvaParser::parse(document);
        // Without this the comparison below could pass with 0 against 0.
        QVERIFY(!fromTicket.isEmpty());
        QCOMPARE(preview()->state().invoice().taxSummary.size(), fromTicket.size());
    }

    void reopeningFailuresStayOnTheList_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<ScriptedReply>("ticketReply");
        QTest::addColumn<QString>("note");
        // Requests for a ticket beyond the one for the list. It is 0 when the row has no ticket
        // number, since there is nothing to ask for, and the reply queued for it stays unused.
        QTest::addColumn<int>("ticketRequests");
        QTest::newRow("no ticket number")
            << documentsReply({{{u"Tipo_Documento"_s, u"NC"_s}, {u"Numero_Documento"_s, u"3"_s}}})
            << ScriptedReply::text(QString()) << u"O historico nao retornou o numero do talao."_s
            << 0;
        // The ticket number is sent with blanks around it and appears trimmed in the note. A reply
        // of blanks counts as no reply.
        QTest::newRow("an empty ticket reply")
            << documentsReply({{{u"Talao"_s, u" 1234 "_s}, {u"Tipo_Documento"_s, u"FS"_s}}})
            << ScriptedReply::text(u"  "_s)
            << u"Falha ao abrir segunda via: Exception: Sem resposta ao buscar o talao 1234"_s << 1;
        // The text of the fault does not reach the note, which has just the general sentence.
        QTest::newRow("a refused ticket")
            << documentsReply({{{u"Talao"_s, u"1234"_s}, {u"Tipo_Documento"_s, u"FS"_s}}})
            << ScriptedReply::fault(u"Talão 1234 inexistente."_s)
            << u"Falha ao abrir segunda via: FormatException: O servidor devolveu um erro SOAP."_s
            << 1;
    }

    void reopeningFailuresStayOnTheList() {
        QFETCH(QString, list);
        QFETCH(ScriptedReply, ticketReply);
        QFETCH(QString, note);
        QFETCH(int, ticketRequests);
        m_office->server().enqueue(ScriptedReply::text(list), u"Mob:POS.Get"_s);
        open();
        QVERIFY(waitLoaded());
        // The ticket is read over the same route as the list, so its reply is queued after the
        // list has taken its own.
        m_office->server().enqueue(ticketReply, u"Mob:POS.Get"_s);
        QVERIFY(reopenFirst());
        POS_TRY_COMPARE(m_notes, QStringList{note});
        QCOMPARE(requestsOf(u"Mob:POS.Get"_s).size(), 1 + ticketRequests);
        // The VAT summary is asked for after the ticket has been read, so a failed ticket must
        // leave that route untouched.
        QVERIFY(requestsOf(u"Mob:Pos.IVA"_s).isEmpty());
        // The loading dialog has to go on failure too, or it would block the list.
        QCOMPARE(m_nav->dialogCount(), 0);
        QCOMPARE(m_nav->currentPage(), m_screen);
        QCOMPARE(shownCards(), 1);
    }

    void listFailuresShowTheirFullText_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("no reply") << ScriptedReply::closeConnection()
                                  << u"Exception: Sem resposta em DazUZA 0.2"_s;
        QTest::newRow("a SOAP fault") << ScriptedReply::fault(u"Sem acesso."_s)
                                      << u"FormatException: O servidor devolveu um erro SOAP."_s;
    }

    void listFailuresShowTheirFullText() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, error);
        m_office->server().enqueue(reply, u"Mob:POS.Get"_s);
        PosHistoryState& state = open();
        QVERIFY(waitLoaded());
        QCOMPARE(state.errorText(), std::optional(error));
        QCOMPARE(m_screen->findChild<QLabel*>(u"historyErrorText"_s)->text(), error);
        // The scripted failure is spent, so the retry reaches the shop itself. No sale was closed
        // there, hence a good but empty list.
        m_screen->findChild<QPushButton*>(u"historyRetry"_s)->click();
        QVERIFY(waitLoaded());
        // A successful reload has to remove the old error, or it would stand beside the new
        // content.
        QCOMPARE(state.errorText(), std::nullopt);
        auto* empty = m_screen->findChild<QLabel*>(u"historyNoDocuments"_s);
        QVERIFY(empty->isVisibleTo(m_screen));
        QCOMPARE(empty->text(), u"Nenhum documento disponível."_s);
        // With no documents there is nothing to search, unlike a filter without matches, where the
        // field stays.
        QVERIFY(!searchField()->isVisibleTo(m_screen));
    }
};

// Creates the QApplication that widgets need. The moc file is included below because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstPosHistoryScreen)
#include "tst_pos_history_screen.moc"
