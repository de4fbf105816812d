// The entity register's screen as a person sees and taps it: pushed and
// awaited for its result, every row of a reply listed, the form panel laid
// over the search, and screenshots of both.
#include "backoffice/entity_form_dialog.h"
#include "backoffice/pos_entity_search_screen.h"
#include "i18n/pos_translation_assets.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/page_result.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"
#include "ui/touch_combo_box.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// Works the entity search screen through real widgets and input events against a local test back
// office. init() puts a still clock in place, starts the server and seeds the register; each test
// then builds its screen from session(), which needs m_office, and cleanup() takes it all down in
// the reverse order of need. Some tests push the screen on a Navigator and await its result,
// others hold it on the stack and reach the form through screen.state() and formView(). Widgets
// are found by object name, so renaming one in the screen breaks the tests here.
class TstPosEntitySearchScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    // The typing pauses wait on a clock that stands still: no search starts
    // by itself during a test, and none is left waiting when the program ends.
    std::unique_ptr<ManualClock> m_clock;

    // The country is set to PT whatever signedInFields() holds, because formPanelFollowsItsState
    // expects a new record to show "PT · Portugal".
    GlobalData session() const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.pais = u"PT"_s;
        return m_office->session(fields);
    }

    // Return submits the search at once. That is needed here because the pause after typing never
    // ends on the still clock. The method comes back when loading is over, so the caller may read
    // the rows straight away.
    static void type(PosEntitySearchScreen& screen, const QString& text) {
        auto* field = screen.findChild<QLineEdit*>(u"entitySearchField"_s);
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        POS_TRY_VERIFY(!screen.state().loading());
    }

  private slots:
    // Runs once, before the first init(). The translations are awaited because the tests compare
    // texts such as "Criar entidade" and "Obrigatório" as they are shown.
    void initTestCase() {
        PosTheme::apply(*qApp);
        POS_AWAIT(PosTranslationAssets::load());
    }
    void init() {
        m_clock = std::make_unique<ManualClock>();
        // The clock goes in before any screen is made, so the typing pause of a test's screen is
        // counted on it and not on real time.
        Clock::setInstance(m_clock.get());
        m_office = std::make_unique<SignedInBackOffice>();
        QVERIFY(m_office->server().start());
        BackOfficeActions::openSampleShop(m_office->server());
        auto& entities = m_office->server().world().entities;
        // With these added, "lda" finds three rows, in this order: "Silva & Filhos, Lda" from the
        // sample shop, "Café Central, Lda" and "Papelaria Lda". "Mercearia da Sé" does not match,
        // and the last entry has no VAT number.
        entities.append({u"14"_s, u"Café Central, Lda"_s, u"503456789"_s});
        entities.append({u"15"_s, u"Mercearia da Sé"_s, u"504567890"_s, u"F"_s});
        entities.append({u"16"_s, u"Papelaria Lda"_s, QString()});
    }
    void cleanup() {
        // The screens closed last are gone before the clock lets their pauses end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The shared instance is cleared before the clock it points to is destroyed; the other way
        // round it would dangle between the two lines.
        Clock::setInstance(nullptr);
        m_clock.reset();
        m_office.reset();
    }

    void usarNifClosesWithTheEntity() {
        Navigator navigator;
        navigator.resize(1280, 800);
        // A plain page lies at the bottom, so that the search screen has something to close onto.
        // It is the one page left when the depth is compared with 1 at the end.
        navigator.push(new NavigatorPage);
        auto* screen = new PosEntitySearchScreen(session());
        PageResult<std::optional<PosEntitySearchResult>> awaited;
        auto task = record(navigator.push<PosEntitySearchResult>(screen), &awaited);
        navigator.show();
        type(*screen, u"lda"_s);
        RecordListView* list = screen->listView();
        QCOMPARE(list->model()->rowCount(), 3);
        // As tall as its rows of 68: the page scrolls them.
        POS_TRY_COMPARE(list->height(), 3 * 68);
        // The button is painted by the delegate and is no widget of its own, so the delegate has
        // to be asked where it lies within a row.
        const auto* rows = qobject_cast<RecordRowDelegate*>(list->itemDelegate());
        QVERIFY(rows);

        // A tap beside the button opens the record in the form above.
        const QRect second = list->visualRect(list->model()->index(1, 0));
        // visualRect() is in the viewport's coordinates, so the click goes to the viewport. 200 to
        // the left of the row's centre is clear of the button.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center() - QPoint(200, 0));
        // The form appears once the entity's detail has been read from the server, so it is waited
        // for.
        POS_TRY_VERIFY(screen->formView() != nullptr);
        QCOMPARE(screen->formView()->state()->text(u"Nome"_s), u"Café Central, Lda"_s);

        const QModelIndex first = list->model()->index(0, 0);
        // QTest hands the click to the viewport it is given, so the form now lying above does not
        // catch it. From here on the test reads the awaited result and the navigator, and leaves
        // the closed screen alone.
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {},
            rows->parts(list->visualRect(first), first, Qt::LeftToRight).action.center());
        POS_TRY_VERIFY(awaited.done());
        QCOMPARE(awaited.value(),
                 (PosEntitySearchResult{u"1"_s, u"Silva & Filhos, Lda"_s, u"501234567"_s}));
        QCOMPARE(navigator.depth(), 1);
    }

    // What the waiter types at once goes into the search, also on a page
    // pushed over a shown window.
    void searchFieldTakesTheFocus() {
        Navigator navigator;
        navigator.resize(1280, 800);
        navigator.push(new NavigatorPage);
        // The window is shown before the page is pushed: the page must take the focus on arrival,
        // without a show event of the whole window to help it.
        navigator.show();
        QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        auto* screen = new PosEntitySearchScreen(session());
        PageResult<std::optional<PosEntitySearchResult>> awaited;
        auto task = record(navigator.push<PosEntitySearchResult>(screen), &awaited);
        // The keys go to the window and not to the field, so they land wherever the focus is.
        // Nothing is waited for after the push, so a focus set later would lose the first letters.
        for (const char c : {'l', 'd', 'a'}) {
            QTest::keyClick(navigator.windowHandle(), c);
        }
        QCOMPARE(screen->findChild<QLineEdit*>(u"entitySearchField"_s)->text(), u"lda"_s);
    }

    // A tap on "NOVO" or on a listed entity opens the form: what is typed at
    // once, before any other tap, goes into its name.
    void typingAtOnceGoesToTheFormsName_data() {
        QTest::addColumn<bool>("newRecord");
        QTest::addColumn<QString>("title");
        QTest::newRow("new") << true << u"Criar entidade"_s;
        QTest::newRow("listed") << false << u"Alterar entidade"_s;
    }

    void typingAtOnceGoesToTheFormsName() {
        QFETCH(bool, newRecord);
        QFETCH(QString, title);
        Navigator navigator;
        navigator.resize(1280, 800);
        navigator.push(new NavigatorPage);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        auto* screen = new PosEntitySearchScreen(session());
        PageResult<std::optional<PosEntitySearchResult>> awaited;
        auto task = record(navigator.push<PosEntitySearchResult>(screen), &awaited);
        // NOVO opens the form directly, while a listed entity needs a search first and then a tap
        // on its row, away from the button.
        if (newRecord) {
            QTest::mouseClick(screen->findChild<QPushButton*>(u"entitySearchNew"_s),
                              Qt::LeftButton);
        } else {
            type(*screen, u"lda"_s);
            QListView* list = screen->listView();
            const QRect row = list->visualRect(list->model()->index(0, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center() - QPoint(200, 0));
        }
        // Being made is not enough: the panel must also be visible, as the keys below go to what
        // holds the focus.
        POS_TRY_VERIFY(screen->formView() && screen->formView()->isVisible());
        EntityFormDialog* form = screen->formView();
        const QList<QLabel*> labels = form->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                            [&](const QLabel* label) { return label->text() == title; }));
        auto* name = form->findChild<QLineEdit*>(u"entityField_Nome"_s);
        // Empty for a new entity, "Silva & Filhos, Lda" for the listed one. The comparison at the
        // end then expects "Silva & Filhos, LdaZeca", so the cursor must stand at the end with
        // nothing selected.
        const QString before = name->text();
        // As a keyboard types: into whatever holds the window's focus.
        for (const char c : {'Z', 'e', 'c', 'a'}) {
            QTest::keyClick(navigator.windowHandle(), c);
        }
        QCOMPARE(name->text(), before + u"Zeca"_s);
    }

    void backGivesNoResult() {
        Navigator navigator;
        navigator.push(new NavigatorPage);
        PageResult<std::optional<PosEntitySearchResult>> awaited;
        auto task = record(
            navigator.push<PosEntitySearchResult>(new PosEntitySearchScreen(session())), &awaited);
        // Closing the page from outside, as the back button does, must still end the wait, with an
        // empty optional in place of an entity.
        navigator.pop();
        POS_TRY_VERIFY(awaited.done());
        QVERIFY(!awaited.value());
    }

    void formPanelFollowsItsState() {
        PosEntitySearchScreen screen(session());
        screen.resize(1280, 800);
        screen.state().newRecord();
        EntityFormDialog* form = screen.formView();
        QVERIFY(form);
        // The country box shows its description only once the lists have come, so the test waits
        // for the states before it reads any of them.
        POS_TRY_VERIFY(!form->state()->states().isEmpty());
        auto* country = form->findChild<TouchComboBox*>(u"entityList_Pais"_s);
        QCOMPARE(country->currentText(), u"PT · Portugal"_s);
        QVERIFY(!form->findChild<QLineEdit*>(u"entityField_Entidade"_s)->isReadOnly());

        // Fields flow 215 wide and 12 apart, and wrap under the first; right
        // to left they flow from the right.
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            screen.setLayoutDirection(direction);
            renderPage(&screen, {1280, 800});
            // An edit's parent is the outlined box around it. Mapping to the form puts boxes from
            // different parents in one coordinate system, so their edges can be compared.
            const auto boxOf = [form](const QString& key) {
                const QWidget* edit = form->findChild<QLineEdit*>(u"entityField_"_s + key);
                const QWidget* box = edit->parentWidget();
                return QRect(box->mapTo(form, QPoint()), box->size());
            };
            const QRect code = boxOf(u"Entidade"_s);
            const QRect name = boxOf(u"Nome"_s);
            const QRect street = boxOf(u"Morada1"_s);
            const QWidget* stateBox =
                form->findChild<TouchComboBox*>(u"entityList_Estado"_s)->parentWidget();
            const QRect wrapped(stateBox->mapTo(form, QPoint()), stateBox->size());
            QCOMPARE(code.width(), EntityFormDialog::kFieldWidth);
            QCOMPARE(name.top(), code.top());
            // QRect::right() is left + width - 1, hence the extra 1. A box at 0 with width 215
            // ends at 214; its neighbour starts at 227, and 227 - 214 - 1 = 12.
            QCOMPARE(direction == Qt::LeftToRight ? name.left() - code.right() - 1
                                                  : code.left() - name.right() - 1,
                     12);
            // Estado is the box that wraps: it lies lower than Morada1 and lines up with it on the
            // side where the rows start, left or right by direction.
            QVERIFY(wrapped.top() > street.top());
            QCOMPARE(direction == Qt::LeftToRight ? wrapped.left() : wrapped.right(),
                     direction == Qt::LeftToRight ? street.left() : street.right());
        }
        screen.setLayoutDirection(Qt::LeftToRight);

        form->findChild<QPushButton*>(u"entityFormSave"_s)->click();
        auto* error = form->findChild<QLabel*>(u"entityFieldError_Nome"_s);
        POS_TRY_VERIFY(error->text() == u"Obrigatório");
        // Still three requests: the save stopped at the blank name and sent none of its own.
        QVERIFY(m_office->server().requests().size() == 3);

        form->findChild<QPushButton*>(u"entityFormCancel"_s)->click();
        QVERIFY(!screen.formView());
    }

    void everyFieldFitsTheWidth_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("tablet") << QSize(1280, 800) << Qt::LeftToRight;
        QTest::newRow("phone") << QSize(390, 844) << Qt::LeftToRight;
        QTest::newRow("phone, right to left") << QSize(390, 844) << Qt::RightToLeft;
    }
    // The form's boxes wrap into the width at hand, the notes too: none is
    // cut at the side, and the page never scrolls sideways.
    void everyFieldFitsTheWidth() {
        QFETCH(QSize, size);
        QFETCH(Qt::LayoutDirection, direction);
        PosEntitySearchScreen screen(session());
        screen.setLayoutDirection(direction);
        screen.state().newRecord();
        EntityFormDialog* form = screen.formView();
        POS_TRY_VERIFY(!form->state()->states().isEmpty());
        renderPage(&screen, size);
        auto* page = screen.findChild<QScrollArea*>();
        // A maximum of 0 means that the content is no wider than the viewport, so there is nothing
        // to scroll to sideways.
        QCOMPARE(page->horizontalScrollBar()->maximum(), 0);
        const QWidget* viewport = page->viewport();
        int boxes = 0;
        for (const QFrame* box : form->findChildren<QFrame*>()) {
            // QLabel is a QFrame too, so findChildren returns the labels as well; the role picks
            // out the field boxes.
            if (box->property("role") != u"outlinedField"_s) {
                continue;
            }
            ++boxes;
            const int left = box->mapTo(viewport, QPoint()).x();
            QVERIFY2(left >= 0 && left + box->width() <= viewport->width(),
                     qPrintable(box->findChild<QLabel*>()->text()));
        }
        // Without the count the loop would also pass on a form with no boxes, or with some of them
        // missing.
        QCOMPARE(boxes, 27);  // the 26 fields and the type
    }

    // "Obrigatório" is read where the field is: the first blank one comes
    // into sight, with the focus, however far above the save button it is.
    void aSaveBringsTheFirstBlankRequiredFieldIntoSight() {
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            PosEntitySearchScreen screen(session());
            screen.state().newRecord();
            EntityFormDialog* form = screen.formView();
            POS_TRY_VERIFY(!form->state()->states().isEmpty());
            renderPage(&screen, size);
            // hasFocus() is true only in the active window, so the check on the name below depends
            // on this.
            QVERIFY(QTest::qWaitForWindowActive(&screen, kBackstopMs));
            auto* save = form->findChild<QPushButton*>(u"entityFormSave"_s);
            // Scrolls down to the button first, so that the name is out of sight. The check before
            // the click proves it, otherwise the test would pass without any scrolling by the
            // form.
            screen.findChild<QScrollArea*>()->ensureWidgetVisible(save);
            auto* name = form->findChild<QLineEdit*>(u"entityField_Nome"_s);
            QVERIFY(!shownWhole(name));
            save->click();
            POS_TRY_VERIFY(shownWhole(name));
            QVERIFY(name->hasFocus());
            QVERIFY(shownWhole(form->findChild<QLabel*>(u"entityFieldError_Nome"_s)));
            saveSnapshot(&screen, size, u"entity-form-required-%1"_s.arg(size.width()));
        }
    }

    void screenshots() {
        PosEntitySearchScreen screen(session());
        type(screen, u"lda"_s);
        saveSnapshot(&screen, {1280, 800}, u"entity-search-results"_s);

        screen.state().newRecord();
        POS_TRY_VERIFY(!screen.state().form()->states().isEmpty());
        saveSnapshot(&screen, {1280, 800}, u"entity-form-new"_s);

        POS_AWAIT(screen.state().edit(screen.state().rows().first()));
        // Fetched again after edit(): the existing entity has a form of its own, which takes the
        // place of the new record's, and the panel must now show that one.
        EntityFormDialogState* form = screen.state().form();
        POS_TRY_VERIFY(!form->states().isEmpty());
        QCOMPARE(screen.formView()->state(), form);
        QVERIFY(screen.formView()->findChild<QLineEdit*>(u"entityField_Entidade"_s)->isReadOnly());
        saveSnapshot(&screen, {1280, 800}, u"entity-form-existing"_s);
        // The whole form with its buttons and the list under it.
        saveSnapshot(&screen, {1280, 1800}, u"entity-form-existing-whole"_s);

        // A search the server faults says so above the rows of the last one.
        m_office->server().enqueue(ScriptedReply::fault(u"Base de dados indisponível"_s),
                                   u"SX:Soap_Sx.Ver_Entidades"_s);
        // The form is closed so that the error and the rows are seen. load() then repeats the term
        // still in the field, "lda", and meets the fault queued for that route.
        screen.state().cancelForm();
        POS_AWAIT(screen.state().load());
        QVERIFY(screen.state().errorText());
        saveSnapshot(&screen, {1280, 800}, u"entity-search-fault"_s);
    }
};

// Makes a full QApplication, which the widgets, the theme and the window focus need.
QTEST_MAIN(TstPosEntitySearchScreen)
#include "tst_pos_entity_search_screen.moc"
