// The article search, copy-document and tax-number dialogs as the workspace
// opens them: over a page of the navigator, the search against the test back
// office, the camera page pushed over the search, the keys a waiter types.
#include "platform/fake_barcode_scanner.h"
#include "sales/classic_article_search_dialog.h"
#include "sales/classic_copy_document_dialog.h"
#include "sales/classic_vat_dialog.h"
#include "sales/copy_document_form.h"
#include "sales/pos_barcode_scanner_screen.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/page_result.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "support/unusable_reply.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/routes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Matches the visible text exactly and takes the first hit among the descendants at whatever
// depth. A text that no button carries gives null, so a changed caption surfaces in the tests that
// click by it.
QPushButton* button(QWidget* parent, const QString& text) {
    for (auto* candidate : parent->findChildren<QPushButton*>()) {
        if (candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}

// The icon buttons are told apart by their tool tip, so the Portuguese tips "Pesquisar" and "Ler
// código de barras" are part of what these tests hold fixed.
QToolButton* toolButton(QWidget* parent, const QString& toolTip) {
    for (auto* candidate : parent->findChildren<QToolButton*>()) {
        if (candidate->toolTip() == toolTip) {
            return candidate;
        }
    }
    return nullptr;
}

}  // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so no
// query, scripted reply or open dialog carries over from one to the next. The tests drive a dialog
// either through its widgets or through its state(), and read the answer from a PageResult once it
// is done.
class TstClassicSalesDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    // Declared after the office, so it is also destroyed before it if cleanup() has not run: the
    // dialogs it shows were built on the office's session.
    std::unique_ptr<Navigator> m_navigator;
    // The scanner belongs to the camera screen, which gets it as a unique_ptr. This pointer just
    // watches: it is null until the scanner route is opened and turns null again when the scanner
    // is destroyed.
    QPointer<FakeBarcodeScanner> m_scanner;

    BackOfficeWorld& world() { return m_office->server().world(); }

    // Adds one for each recorded request whose route is the product search, the comparison
    // counting as 0 or 1. The tests use it to prove that a search did or did not reach the server,
    // which the dialog's state alone cannot show.
    int productSearches() const {
        int count = 0;
        for (const RecordedRequest& request : m_office->server().requests()) {
            count += request.route() == u"Mob:POS.ReadProduct";
        }
        return count;
    }

    // Shows the dialog over the current page with an empty initial query and has its later answer
    // written to result: the tapped article, or nullopt when it is cancelled. The result has to
    // live until the test ends, as the dialog may still be open then.
    ClassicArticleSearchDialog* openSearch(PageResult<std::optional<ProdutoPos>>* result) {
        auto* dialog = new ClassicArticleSearchDialog(m_office->session(), QString());
        record(m_navigator->showDialog<ProdutoPos>(dialog), result);
        return dialog;
    }

    // Relies on searching() turning true as soon as a search is started. It can therefore follow a
    // Return key directly; had the search begun later, this would pass before there was anything
    // to wait for.
    static void waitIdle(ClassicArticleSearchDialog* dialog) {
        POS_TRY_VERIFY(!dialog->state().searching());
    }

  private slots:
    // The theme is set on the application, so once is enough for the whole run. If it fails here,
    // Qt Test does not go on to the test functions.
    void initTestCase() { QVERIFY(PosTheme::apply(*qApp)); }

    // The order matters: the server is started and filled before a dialog uses the session, and
    // the scanner route is registered before a test can tap the scan button.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        QVERIFY(m_office->server().start());
        BackOfficeActions::openSampleShop(m_office->server());
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(1000, 640);
        // The factory runs when the route is opened, not here, and makes a new screen with a new
        // fake scanner for the barcode formats the screen asks for.
        m_navigator->registerRoute(Routes::barcodeScanner, [this] {
            return new PosBarcodeScannerScreen([this](const BarcodeFormats& formats) {
                auto scanner = std::make_unique<FakeBarcodeScanner>(formats);
                // The plain pointer is taken before the return hands ownership to the screen;
                // afterwards the test has no other way to reach the scanner.
                m_scanner = scanner.get();
                return scanner;
            });
        });
        auto* home = new NavigatorPage;
        // The name lets the scan test check that the page under the dialog is on top again once
        // the camera page has gone.
        home->setObjectName("workspace");
        m_navigator->push(home);
        m_navigator->show();
    }

    void cleanup() {
        // The navigator goes first because its pages and dialogs use the session that the office
        // owns.
        m_navigator.reset();
        m_office.reset();
    }

    void enterOnAnEmptyFieldGivesTheHint() {
        PageResult<std::optional<ProdutoPos>> result;
        auto* dialog = openSearch(&result);
        auto* field = dialog->findChild<QLineEdit*>("searchField");
        POS_TRY_COMPARE(QApplication::focusWidget(), field);
        // Three spaces have to count as an empty field: the hint appears and no request is sent.
        QTest::keyClicks(field, "   ");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(
            dialog->state().message(),
            std::optional<QString>("Indique o código, a descrição ou leia o código de barras."));
        // A search would have begun at once; a close would come from the event loop.
        QVERIFY(!dialog->state().searching());
        runQueuedEvents();
        QVERIFY(!result.done());
        QCOMPARE(productSearches(), 0);
    }

    // Typed at once, the keys reach the dialog's first field: what the window
    // is sent goes where the focus is, as with a keyboard.
    void typingDialogsTakeTheFocus_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("typed");
        // The dialog opens on 503456789. Typing 59 must leave "59", which happens only if the old
        // number was selected when the focus arrived; with the cursor at its end the field would
        // read 50345678959.
        QTest::newRow("tax number, its number replaced") << "vat"
                                                         << "59";
        // The field keeps "ft" as typed. Upper-casing belongs to the check of the form, not to the
        // typing.
        QTest::newRow("copy document, its type") << "copy"
                                                 << "ft";
        QTest::newRow("article search") << "search"
                                        << "ca";
    }
    void typingDialogsTakeTheFocus() {
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        NavigatorDialog* shown = nullptr;
        if (dialog == u"vat") {
            shown = new ClassicVatDialog("503456789");
        } else if (dialog == u"copy") {
            shown = new ClassicCopyDocumentDialog;
        } else {
            shown = new ClassicArticleSearchDialog(m_office->session(), QString());
        }
        PageResult<QVariant> result;
        record(m_navigator->showDialog(shown), &result);
        // Keys sent to the window are passed on to its focus widget, so the window has to be
        // active before the first one is sent.
        QVERIFY(QTest::qWaitForWindowActive(m_navigator.get(), kBackstopMs));
        for (const QChar c : typed) {
            QTest::keyClick(m_navigator->windowHandle(), c.toLatin1());
        }
        // The first line edit in child order is taken to be the dialog's first field. Comparing
        // the whole text also catches a first key lost before the focus was set.
        QCOMPARE(shown->findChildren<QLineEdit*>().value(0)->text(), typed);
    }

    void findsByTextOrBarcodeAndAnswersTheTappedArticle() {
        // Stored descriptions use underscores for spaces and a point in the price. The checks
        // below follow one article through both changes: "Chá_de_limão" is shown as "Chá de limão"
        // and "1.20" as "1,20".
        world().products.append({"CHA_01", "Chá_de_limão", "1.20", "Un", "Bebidas"});
        PageResult<std::optional<ProdutoPos>> result;
        auto* dialog = openSearch(&result);
        auto* field = dialog->findChild<QLineEdit*>("searchField");
        QTest::keyClicks(field, "cha");
        QTest::keyClick(field, Qt::Key_Return);
        waitIdle(dialog);
        QCOMPARE(dialog->state().results().size(), 1);
        const ProdutoPos tea = dialog->state().results().first();
        QCOMPARE(ClassicArticleSearchState::shownDescription(tea), QString("Chá de limão"));
        QCOMPARE(ClassicArticleSearchState::shownPrice(tea), QString("1,20"));
        RecordListView* list = dialog->results();
        QCOMPARE(list->model()->rowCount(), 1);
        const QModelIndex row = list->model()->index(0, 0);
        // The spoken text is description, code and price joined by commas. The code loses its
        // underscore here too, CHA_01 being read as "CHA 01".
        QCOMPARE(row.data(Qt::AccessibleTextRole).toString(),
                 QString("Chá de limão, CHA 01, 1,20"));
        QCOMPARE(ClassicArticleSearchState::shownDescription({"R", "Pão_de_Ló"}),
                 QString("Pão de Ló"));
        saveSnapshot(m_navigator.get(), QSize(1000, 640), "article_search");

        // Without clearing, the barcode would be typed behind "cha" and neither search would
        // match.
        field->clear();
        QTest::keyClicks(field, "5601111222334");
        QTest::mouseClick(toolButton(dialog, "Pesquisar"), Qt::LeftButton);
        waitIdle(dialog);
        QCOMPARE(dialog->state().results().size(), 1);
        QCOMPARE(dialog->state().results().first().referencia, QString("AGUA"));
        // Item views take mouse events on their viewport, and visualRect() is in the viewport's
        // coordinates, so the centre can be used without mapping.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value()->referencia, QString("AGUA"));
    }

    void resultsAreTheArticlesFound_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("tap") << false;
        QTest::newRow("return") << true;
    }

    // The rows are the articles found, in the reply's order, a description
    // that looks like markup as its characters; a tap or Return on a row
    // answers its article.
    void resultsAreTheArticlesFound() {
        QFETCH(bool, byKeyboard);
        // The tags must reach the list as plain characters, while the underscores around them
        // still become spaces: "<b>Bolo</b>_de_mel" is shown as "<b>Bolo</b> de mel".
        world().products.append({"BOLO1", "<b>Bolo</b>_de_mel", "2.10", "Un", "Pastelaria"});
        world().products.append({"BOLO2", "Bolo_rei", "12.00", "Un", "Pastelaria"});
        world().products.append({"BOLO3", "Bolo_de_arroz", "1.30", "Un", "Pastelaria"});
        PageResult<std::optional<ProdutoPos>> result;
        auto* dialog = openSearch(&result);
        auto* field = dialog->findChild<QLineEdit*>("searchField");
        QTest::keyClicks(field, "Bolo");
        QTest::keyClick(field, Qt::Key_Return);
        waitIdle(dialog);
        // A copy taken before the choice, so the answer can be compared with what was found even
        // after the dialog has closed.
        const QList<ProdutoPos> found = dialog->state().results();
        QCOMPARE(found.size(), 3);
        RecordListView* list = dialog->results();
        QCOMPARE(list->model()->rowCount(), 3);
        QStringList shown;
        QStringList expected;
        for (int row = 0; row < 3; ++row) {
            shown.append(list->model()->index(row, 0).data(Qt::DisplayRole).toString());
            expected.append(ClassicArticleSearchState::shownDescription(found.at(row)));
        }
        QCOMPARE(shown, expected);
        QVERIFY(shown.contains(QString("<b>Bolo</b> de mel")));
        // The second row is chosen because a dialog that answered the first article whatever was
        // tapped would otherwise pass.
        const int second = 1;
        if (byKeyboard) {
            list->setFocus(Qt::TabFocusReason);
            // One Down reaches row 1 only if taking the focus has already made row 0 the current
            // one.
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->currentIndex().row(), second);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(second, 0)).center());
        }
        POS_TRY_VERIFY(result.done());
        QVERIFY(result.value().has_value());
        QCOMPARE(result.value()->referencia, found.at(second).referencia);
    }

    void listsTheFirstHundred() {
        world().products.clear();
        for (int i = 0; i < 150; ++i) {
            // The number is padded to three digits, giving P000 to P149, so that the hundredth
            // article in order is P099. That is the last row expected once the list is cut at 100.
            world().products.append({QString("P%1").arg(i, 3, 10, QChar('0')),
                                     QString("Parafuso %1").arg(i), "0.10", "Un", "Loja"});
        }
        PageResult<std::optional<ProdutoPos>> result;
        auto* dialog = openSearch(&result);
        dialog->state().setQuery("Parafuso");
        POS_AWAIT(dialog->state().runSearch());
        QCOMPARE(dialog->state().results().size(), 100);
        QCOMPARE(dialog->state().results().last().referencia, QString("P099"));
        // A list cut short is not reported: the message stays empty, as for a complete result.
        QCOMPARE(dialog->state().message(), std::nullopt);
    }

    void onlyTheNewestSearchIsShown() {
        PageResult<std::optional<ProdutoPos>> result;
        auto* dialog = openSearch(&result);
        // The first search's answer is held until the second one is shown.
        m_office->server().holdNext("Mob:POS.ReadProduct");
        dialog->state().setQuery("Caf");
        const auto first = startTask(dialog->state().runSearch());
        QVERIFY(dialog->state().searching());
        // Waiting until the server holds the first request makes sure that the hold is used up by
        // it and not by the second search.
        POS_TRY_COMPARE(m_office->server().heldCount(), 1);
        auto* field = dialog->findChild<QLineEdit*>("searchField");
        field->clear();
        QTest::keyClicks(field, "Tosta");
        QTest::keyClick(field, Qt::Key_Return);
        POS_TRY_VERIFY(!dialog->state().results().isEmpty());
        QCOMPARE(dialog->state().results().first().referencia, QString("TOSTA"));
        // The first search is still unanswered here, so searching() has to follow the newest
        // search and not the number of requests under way.
        QVERIFY(!dialog->state().searching());
        m_office->server().releaseHeld();
        // The late answer for "Caf" must have been dealt with before the results are looked at
        // again; checked earlier, TOSTA would prove nothing.
        POS_TRY_VERIFY(first->done);
        QCOMPARE(productSearches(), 2);
        QCOMPARE(dialog->state().results().size(), 1);
        QCOMPARE(dialog->state().results().first().referencia, QString("TOSTA"));
    }

    void noReplyIsAFailureInTheMessage() {
        // One scripted reply is queued, so it serves the first search. The second goes to the
        // emptied shop and gets a real answer without articles, which has a message of its own.
        m_office->server().enqueue(ScriptedReply::closeConnection(), "Mob:POS.ReadProduct");
        PageResult<std::optional<ProdutoPos>> result;
        auto* dialog = openSearch(&result);
        dialog->state().setQuery("Café");
        POS_AWAIT(dialog->state().runSearch());
        QCOMPARE(dialog->state().message(),
                 std::optional<QString>("Não foi possível pesquisar artigos: FormatException: "
                                        "Sem resposta do servidor."));
        QVERIFY(dialog->state().results().isEmpty());
        world().products.clear();
        POS_AWAIT(dialog->state().runSearch());
        QCOMPARE(dialog->state().message(), std::optional<QString>("Nenhum artigo encontrado."));
    }

    // Whatever keeps the answer from the waiter, the article search says it
    // failed, and never that no article is called so.
    void aFailedSearchSaysSo_data() { addUnusableReplyRows(); }
    void aFailedSearchSaysSo() {
        QFETCH(UnusableReply, unusable);
        ManualClock clock;
        ScopedClock scoped(clock);
        PageResult<std::optional<ProdutoPos>> result;
        auto* dialog = openSearch(&result);
        dialog->state().setQuery("Café");
        // The search is passed as a function, so runUnusable() decides when it starts in relation
        // to the reply it sets up and the manual clock.
        runUnusable(m_office->server(), unusable, "Mob:POS.ReadProduct", clock,
                    [dialog] { return dialog->state().runSearch(); });
        // One request in total: a failed search is not quietly repeated.
        QCOMPARE(productSearches(), 1);
        const std::optional<QString> message = dialog->state().message();
        // Just the opening words are compared, as the reason after them differs between the kinds
        // of reply.
        QVERIFY2(message && message->startsWith("Não foi possível pesquisar artigos: "),
                 qPrintable(message.value_or("nothing")));
        QVERIFY(dialog->state().results().isEmpty());
        QVERIFY(!dialog->state().searching());
    }

    void scanOverTheDialogFillsTheFieldAndSearches() {
        PageResult<std::optional<ProdutoPos>> result;
        auto* dialog = openSearch(&result);
        QToolButton* scan = toolButton(dialog, "Ler código de barras");
        QVERIFY(scan);
        QTest::mouseClick(scan, Qt::LeftButton);
        POS_TRY_VERIFY(m_scanner);
        // The camera page covers the dialog.
        QVERIFY(!dialog->isVisibleTo(m_navigator.get()));
        QCOMPARE(m_navigator->currentDialog(), nullptr);
        // The blanks around the scanned code must be dropped: "  5601234567890 " arrives in the
        // query and in the field as "5601234567890".
        m_scanner->deliver({{BarcodeFormat::Ean13, QString("  5601234567890 ")}});
        POS_TRY_COMPARE(dialog->state().query(), QString("5601234567890"));
        QVERIFY(dialog->isVisibleTo(m_navigator.get()));
        QCOMPARE(m_navigator->currentDialog(), dialog);
        QCOMPARE(m_navigator->currentPage()->objectName(), QString("workspace"));
        waitIdle(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>("searchField")->text(), QString("5601234567890"));
        QCOMPARE(dialog->state().results().size(), 1);
        QCOMPARE(dialog->state().results().first().referencia, QString("CAFE"));
        QTest::mouseClick(button(dialog, "Cancelar"), Qt::LeftButton);
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value(), std::nullopt);
    }

    void copyForm_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("number");
        // The three messages stand for type, series and number in that order, an empty string
        // meaning no message. An empty request list means that check() must give no request.
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("request");
        QTest::newRow("trimmed, type upper-cased")
            << "ft "
            << " A"
            << "123" << QStringList{"", "", ""} << QStringList{"FT", "A", "123"};
        // Blanks are trimmed at the ends but not inside, so "1 23" is refused and not read as 123.
        QTest::newRow("a space inside the number")
            << "FT"
            << "A"
            << "1 23" << QStringList{"", "", "Indique o número"} << QStringList{};
        QTest::newRow("no number")
            << "FT"
            << "A"
            << "" << QStringList{"", "", "Indique o número"} << QStringList{};
        QTest::newRow("a signed number")
            << "FT"
            << "A"
            << "-5" << QStringList{"", "", "Indique o número"} << QStringList{};
        // The fields are judged separately: the valid number 7 gets no message, yet the other two
        // refusals still hold back the request.
        QTest::newRow("blank type and series")
            << "  "
            << ""
            << "7" << QStringList{"Indique o tipo de documento", "Indique a série", ""}
            << QStringList{};
    }

    void copyForm() {
        QFETCH(QString, type);
        QFETCH(QString, series);
        QFETCH(QString, number);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, request);
        const CopyDocumentForm::Checked checked = CopyDocumentForm{type, series, number}.check();
        QCOMPARE(QStringList({checked.typeMessage.value_or(""), checked.seriesMessage.value_or(""),
                              checked.numberMessage.value_or("")}),
                 messages);
        if (request.isEmpty()) {
            QCOMPARE(checked.request, std::nullopt);
        } else {
            QCOMPARE(checked.request, std::optional<CopyDocumentRequest>(
                                          CopyDocumentRequest{request[0], request[1], request[2]}));
        }
    }

    void copyDialogShowsRefusalsAndAnswers() {
        PageResult<std::optional<CopyDocumentRequest>> result;
        record(showCopyDocumentDialog(m_navigator->currentPage()), &result);
        auto* dialog = qobject_cast<ClassicCopyDocumentDialog*>(m_navigator->currentDialog());
        QVERIFY(dialog);
        const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
        QCOMPARE(fields.size(), 3);
        QTest::keyClicks(fields[0], "ft ");
        QTest::keyClicks(fields[2], "1 23");
        QTest::mouseClick(button(dialog, "Copiar"), Qt::LeftButton);
        QStringList shown;
        // Hidden message labels are found as well, so visibility decides. With "ft " accepted, the
        // series left empty and "1 23" refused, two messages remain.
        for (auto* label : dialog->findChildren<QLabel*>("fieldMessage")) {
            if (label->isVisibleTo(dialog)) {
                shown << label->text();
            }
        }
        QCOMPARE(shown, QStringList({"Indique a série", "Indique o número"}));
        saveSnapshot(m_navigator.get(), QSize(1000, 640), "copy_document_refused");
        QVERIFY(!result.done());
        // The type field still holds "ft " from the refused attempt, so the second try also shows
        // that a refusal keeps what was typed. The blanks around "ft " and " A" are gone in the
        // answer.
        QTest::keyClicks(fields[1], " A");
        fields[2]->clear();
        QTest::keyClicks(fields[2], "123");
        QTest::mouseClick(button(dialog, "Copiar"), Qt::LeftButton);
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value(),
                 std::optional<CopyDocumentRequest>(CopyDocumentRequest{"FT", "A", "123"}));
    }
};

QTEST_MAIN(TstClassicSalesDialogs)
#include "tst_classic_sales_dialogs.moc"
