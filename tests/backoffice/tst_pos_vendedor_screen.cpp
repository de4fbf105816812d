// The salesperson screen as a person sees it: screenshots of its sections at
// tablet and phone size in both directions, what a save shows and where,
// what stays under the finger, the search opened again, the way back with
// Escape, and the exit to sign-in.
#include "backoffice/pos_vendedor_screen.h"
#include "backoffice/salesperson_lookup_field.h"
#include "i18n/pos_locale_controller.h"
#include "i18n/pos_text.h"
#include "i18n/pos_translation_assets.h"
#include "support/backstop.h"
#include "support/lost_reply.h"
#include "support/manual_clock.h"
#include "support/page_snapshot.h"
#include "support/salesperson_back_office.h"
#include "support/task_outcome.h"
#include "ui/frame_locale.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/routes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the salesperson screen against a back office that is started anew for each test row. A
// test makes a session and a screen, waits until the lookups have loaded, and then acts through
// the screen's state object or through real key and mouse events. It reads the result back from
// widgets found by object name, from their place on the page, and from the requests the server has
// counted. The world is the one member the tests share, so the order in which they run does not
// matter.
class TstPosVendedorScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<SalespersonBackOffice> m_world;

    // One call leaves four pictures: for "vendedor-menu" these are vendedor-menu-ltr,
    // vendedor-menu-phone-ltr, vendedor-menu-rtl and vendedor-menu-phone-rtl. The direction is set
    // on the page, not on the application, so other widgets keep theirs.
    void snapshots(QWidget* page, const QString& name) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            page->setLayoutDirection(direction);
            const QString suffix = direction == Qt::LeftToRight ? u"-ltr"_s : u"-rtl"_s;
            saveSnapshot(page, {1280, 800}, name + suffix);
            saveSnapshot(page, {390, 844}, name + u"-phone"_s + suffix);
        }
        // The same screen is driven on and photographed again after this, so it must not be left
        // right to left.
        page->setLayoutDirection(Qt::LeftToRight);
    }

  private slots:
    // Qt Test runs this once, before the first test, so the theme and the translations are in
    // place before a screen is built.
    void initTestCase() {
        PosTheme::apply(*qApp);
        POS_AWAIT(PosTranslationAssets::load());
    }
    // Qt Test calls this before each data row too, so added products, scripted replies and request
    // counts do not carry over from one row to the next. If the start fails, the row's test body
    // is not run.
    void init() {
        m_world = std::make_unique<SalespersonBackOffice>();
        QVERIFY(m_world->start());
    }
    void cleanup() { m_world.reset(); }

    // After the locked shot, a single screen is taken through its sections in a fixed order. Later
    // steps build on earlier ones: the order needs a selected customer, and the lost line needs an
    // order that was closed before it.
    void screenshots() {
        // This screen has a session of its own and is photographed as soon as it is built, with no
        // wait for lookups.
        std::unique_ptr<PosVendedorScreen> locked(m_world->makeScreen(m_world->session(u"3"_s)));
        snapshots(locked.get(), u"vendedor-locked"_s);

        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        PosVendedorScreenState& state = screen->state();
        // Lookups and states load in the background under separate flags. A picture taken before
        // both have dropped could catch the form half filled.
        POS_TRY_VERIFY(!state.lookups().loadingLookups() && !state.lookups().loadingStates());
        POS_AWAIT(state.search().selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
        state.showSection(SalespersonSection::menu);
        snapshots(screen.get(), u"vendedor-menu"_s);

        state.showSection(SalespersonSection::pesquisarEntidade);
        POS_AWAIT(state.search().searchClients(u"a"_s + u"l"_s));
        snapshots(screen.get(), u"vendedor-search"_s);

        POS_AWAIT(state.search().selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
        snapshots(screen.get(), u"vendedor-card-saved"_s);

        state.newClient();
        // A new customer sets the states loading once more, so the wait made when the screen was
        // built does not cover this one.
        POS_TRY_VERIFY(!state.lookups().loadingStates());
        snapshots(screen.get(), u"vendedor-card-new"_s);

        state.lookups().chooseCountry(u"BR"_s);
        state.card().taxId().edit(u"123"_s);
        // Choosing the country and editing the tax id both leave work running after the calls
        // return, so the shot waits for the check of the number as well as for the states.
        POS_TRY_VERIFY(!state.card().taxId().checking() && !state.lookups().loadingStates());
        snapshots(screen.get(), u"vendedor-card-brazil"_s);
        QVERIFY(screen->findChild<QWidget*>(u"vendor-tax-id"_s));
        QVERIFY(screen->findChild<QWidget*>(u"vendor-color-0-Green"_s));

        // The product is put into the server's data before the search below is sent, so that the
        // answer can contain it.
        m_world->office().server().world().products.append({u"CAFE_CHEIO"_s, u"CAFE_CHEIO"_s,
                                                            u"0,90"_s, u"Un"_s, u"Bebidas"_s, true,
                                                            false, u"1234,5"_s});
        POS_AWAIT(state.search().selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
        state.startRequest();
        POS_AWAIT(state.order().searchProducts(u"ca"_s));
        snapshots(screen.get(), u"vendedor-order-products"_s);
        state.order().editQuantity(u"2,5"_s);
        // Taking the first and last product requires a search that found something, because both
        // calls assert on an empty list.
        POS_AWAIT(state.order().prepareAndSendProduct(state.order().products().first()));
        POS_AWAIT(state.order().prepareAndSendProduct(state.order().products().last()));
        snapshots(screen.get(), u"vendedor-order-lines"_s);
        POS_AWAIT(state.order().closeRequest());
        snapshots(screen.get(), u"vendedor-order-closed"_s);
        // Makes sure there is a summary to lose; without this, the check after the lost line would
        // pass even if no summary had ever been there.
        QVERIFY(state.order().closeSummary());
        // A line whose answer is lost: the word that it may be on the server,
        // and no summary of the order before it above it.
        m_world->office().server().enqueueAfterActing(ScriptedReply::closeConnection(),
                                                      u"Mob:SaveRequest"_s);
        // The await ends although the connection is dropped: a lost answer is an outcome of the
        // call, not a hang.
        POS_AWAIT(state.order().prepareAndSendProduct(state.order().products().first()));
        QVERIFY(!state.order().closeSummary());
        snapshots(screen.get(), u"vendedor-order-unconfirmed"_s);
    }

    // A note or an error under the tax-id field takes room kept for it: the
    // fields below stay under the finger, and a refused number marks its field.
    void theTaxIdLineMovesNothing_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("vies");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        // Two sizes by three cases give six rows. The width is part of the tag, as in "validated,
        // 390", which keeps the tags apart and later names the pictures.
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QByteArray wide = QByteArray::number(size.width());
            QTest::addRow("validated, %s", wide.constData())
                << size << u"501234560"_s << u"registered"_s << u"NIF validado."_s << false;
            QTest::addRow("service down, %s", wide.constData())
                << size << u"501234560"_s << u"down"_s
                << u"VIES: Falha ao conectar com o servidor"_s << false;
            // The check digit of a NIF comes from its first eight digits, weighted 9 down to 2.
            // For 12345678 the sum is 156, which leaves 2 when divided by 11, so the ninth digit
            // has to be 9 and the 0 here is refused. For 50123456 the sum is 122, which leaves 1,
            // and then the digit is 0, as in the other rows.
            QTest::addRow("wrong check digit, %s", wide.constData())
                << size << u"123456780"_s << QString() << u"NIF inválido."_s << true;
        }
    }
    void theTaxIdLineMovesNothing() {
        QFETCH(QSize, size);
        QFETCH(QString, taxId);
        QFETCH(QString, vies);
        QFETCH(QString, text);
        QFETCH(bool, error);
        // Only two of the cases script the VIES service; the row with the wrong check digit leaves
        // it as it started.
        if (vies == u"registered") {
            m_world->vies().registerNumber(u"PT"_s, taxId, u"SILVA LDA"_s, u"RUA AUGUSTA"_s);
        } else if (vies == u"down") {
            // One reply with status 503 and an HTML body stands for a service that is down. The
            // row expects a note but no error mark, since a failed lookup says nothing against the
            // number itself.
            m_world->vies().enqueue(ScriptedReply::text(u"<html>503</html>"_s, 503));
        }
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        PosVendedorScreenState& state = screen->state();
        POS_TRY_VERIFY(!state.lookups().loadingLookups() && !state.lookups().loadingStates());
        state.newClient();
        POS_TRY_VERIFY(!state.lookups().loadingStates());
        auto* field = screen->findChild<QLineEdit*>(u"vendor-tax-id"_s);
        auto* line = screen->findChild<QLabel*>(u"vendorTaxIdMessage"_s);
        auto* name = screen->findChild<QLineEdit*>(u"vendorName"_s);
        // The number goes in before the first measurement, so the only thing that changes between
        // the two measurements is the outcome of the check.
        state.card().taxId().edit(taxId);
        // Positions mean something only once the page has been laid out at this size, so it is
        // rendered before the first one is read.
        renderPage(screen.get(), size);
        // The top left corner of the name field, in the screen's coordinates, is the probe for
        // everything below the tax-id line.
        const QPoint before = name->mapTo(screen.get(), QPoint());
        QVERIFY(line->text().isEmpty());
        QVERIFY(!field->property("error").toBool());

        POS_AWAIT(state.card().taxId().validate());
        const QString shot = u"vendedor-tax-id-"_s + QTest::currentDataTag();
        // Turns the row's tag into a file name: "wrong check digit, 390" becomes
        // "wrong-check-digit-390". The comma with its space is replaced first; with single spaces
        // first, the comma would stay in the name. The picture is saved ahead of the comparisons,
        // so a row that fails them still has one.
        saveSnapshot(screen.get(), size,
                     shot.toLower().replace(u", "_s, u"-"_s).replace(u' ', u'-'));
        QCOMPARE(line->text(), text);
        QCOMPARE(field->property("error").toBool(), error);
        // An exact comparison: a shift of a single pixel fails the row.
        QCOMPARE(name->mapTo(screen.get(), QPoint()), before);
    }

    // What a save has to say is seen where the finger left the save button.
    void aSaveShowsWhatItSays_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notice");
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QByteArray wide = QByteArray::number(size.width());
            QTest::addRow("saved, %s", wide.constData())
                << size << u"Nova Loja"_s << QString() << u"vendorNotice"_s
                << u"Cliente gravado."_s;
            // The name is one space, not an empty string, so the save has to treat white space as
            // no name at all.
            QTest::addRow("blank name, %s", wide.constData())
                << size << u" "_s << QString() << u"vendorNotice"_s
                << u"Informe o nome do cliente."_s;
            // Here it is the tax-id field that must come into sight, while the notice is expected
            // to read "Nova entidade." and not to report a save.
            QTest::addRow("wrong check digit, %s", wide.constData())
                << size << u"Nova Loja"_s << u"123456780"_s << u"vendor-tax-id"_s
                << u"Nova entidade."_s;
        }
    }
    void aSaveShowsWhatItSays() {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        QFETCH(QString, taxId);
        QFETCH(QString, shown);
        QFETCH(QString, notice);
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        PosVendedorScreenState& state = screen->state();
        POS_TRY_VERIFY(!state.lookups().loadingLookups() && !state.lookups().loadingStates());
        state.newClient();
        POS_TRY_VERIFY(!state.lookups().loadingStates());
        // The card is changed in place through a callback, without the keyboard; the tax id has an
        // edit call of its own.
        state.card().edit([&](SalespersonCard& card) { card.name = name; });
        state.card().taxId().edit(taxId);
        renderPage(screen.get(), size);
        auto* save = screen->findChild<QPushButton*>(u"vendorSave"_s);
        // Scrolls to where a person would be when tapping save, which is the starting point for
        // asking what is in sight.
        screen->findChild<QScrollArea*>()->ensureWidgetVisible(save);
        auto* target = screen->findChild<QWidget*>(shown);
        // The notice line is in sight wherever the page stands; the tax-id
        // field, at the top of the card, is out of sight with the save.
        QCOMPARE(shownWhole(target), shown == u"vendorNotice");

        // The button is live in the refused cases too: a blank name or a wrong number is answered
        // when the save is tried.
        QVERIFY(save->isEnabled());
        POS_AWAIT(state.card().saveClient());
        QCOMPARE(state.noticeText(), std::optional(notice));
        // The page may need a moment to scroll after the save has ended, so this check waits. The
        // one after the picture does not, and shows that the target is still whole once the page
        // has been rendered again.
        POS_TRY_VERIFY(shownWhole(target));
        const QString shot = u"vendedor-save-"_s + QTest::currentDataTag();
        saveSnapshot(screen.get(), size,
                     shot.toLower().replace(u", "_s, u"-"_s).replace(u' ', u'-'));
        QVERIFY(shownWhole(target));
    }

    // After a new customer is saved, no button comes to the place of the
    // one just tapped: a second tap there opens nothing.
    void aSaveMovesNoButtonUnderTheFinger_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("margin");
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QByteArray wide = QByteArray::number(size.width());
            // The margin is the space asked for around the button when the page is scrolled to it.
            // Four margins at two sizes give eight rows, so the button is tapped at several scroll
            // positions.
            for (const int margin : {0, 50, 100, 200}) {
                QTest::addRow("save %d px clear of the edge, %s", margin, wide.constData())
                    << size << margin;
            }
        }
    }
    void aSaveMovesNoButtonUnderTheFinger() {
        QFETCH(QSize, size);
        QFETCH(int, margin);
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        screen->resize(size);
        screen->show();
        // The test depends on real visibility, focus and mouse events, so it needs a window that
        // is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get(), kBackstopMs));
        PosVendedorScreenState& state = screen->state();
        POS_TRY_VERIFY(!state.lookups().loadingLookups() && !state.lookups().loadingStates());
        state.newClient();
        POS_TRY_VERIFY(!state.lookups().loadingStates());
        auto* name = screen->findChild<QLineEdit*>(u"vendorName"_s);
        // Focus given for a mouse reason does not select the text of a line edit, as focus by Tab
        // would.
        name->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(name, u"Nova Loja"_s);
        auto* save = screen->findChild<QPushButton*>(u"vendorSave"_s);
        screen->findChild<QScrollArea*>()->ensureWidgetVisible(save, margin, margin);
        QVERIFY(shownWhole(save));
        // The place of the button is taken before the tap, in the screen's coordinates, so it
        // still stands for the finger if the layout changes or the page scrolls.
        const QRect tapped(save->mapTo(screen.get(), QPoint()), save->size());

        QTest::mouseClick(save, Qt::LeftButton);
        POS_TRY_COMPARE(state.noticeText(), std::optional(u"Cliente gravado."_s));
        POS_TRY_VERIFY(!state.isSaving());
        auto* createOrder = screen->findChild<QPushButton*>(u"vendor-create-order"_s);
        // The controls are measured only after the order button has appeared, since it is one of
        // those that could land under the finger.
        POS_TRY_VERIFY(createOrder->isVisible());
        QVERIFY(shownWhole(screen->findChild<QWidget*>(u"vendorNotice"_s)));
        // Whatever a tap acts on: a button, or a list that opens.
        QList<QWidget*> tappable;
        for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
            tappable.append(button);
        }
        // A combo box is not a QAbstractButton, so the search above does not find it.
        for (QComboBox* box : screen->findChildren<QComboBox*>()) {
            tappable.append(box);
        }
        for (QWidget* control : tappable) {
            // The save may stay where it was, and a hidden control cannot be tapped wherever its
            // geometry says it is.
            if (control == save || !control->isVisible()) {
                continue;
            }
            const QRect at(control->mapTo(screen.get(), QPoint()), control->size());
            // Rectangles that merely touch do not intersect: a button covering x from 0 to 99 and
            // a neighbour starting at 100 pass.
            QVERIFY2(!at.intersects(tapped),
                     qPrintable(control->objectName() + u" now stands where the save was"_s));
        }
    }

    // A save whose answer is lost moves nothing: the buttons stay where the
    // finger left them, a second tap lands on the save again, and what the
    // card says of it is in sight; also when the card said nothing before,
    // as when it is come back to from the order.
    void aLostSaveMovesNothing_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fromOrder");
        QTest::addColumn<LostReply>("lost");
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            for (const bool fromOrder : {false, true}) {
                // The rows come from the shared list of ways to lose a reply, so a way added there
                // is tried here at both sizes and from both starting points.
                for (const auto& [name, lost] : lostReplies()) {
                    QTest::addRow("%s, %s, %d", fromOrder ? "back from the order" : "new customer",
                                  name, size.width())
                        << size << fromOrder << lost;
                }
            }
        }
    }
    void aLostSaveMovesNothing() {
        QFETCH(QSize, size);
        QFETCH(bool, fromOrder);
        QFETCH(LostReply, lost);
        // With a clock moved by hand, a request can time out without the test waiting for it. It
        // is put in place before the screen is made, and since locals are destroyed in reverse
        // order, it outlives the screen.
        ManualClock clock;
        ScopedClock scoped(clock);
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        screen->resize(size);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get(), kBackstopMs));
        PosVendedorScreenState& state = screen->state();
        POS_TRY_VERIFY(!state.lookups().loadingLookups() && !state.lookups().loadingStates());
        if (fromOrder) {
            POS_AWAIT(
                state.search().selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
            // Going into the order and straight back leaves the card without a notice, which is
            // the case where a message appearing later could push the buttons down.
            state.startRequest();
            state.goBack();
            QVERIFY(!state.noticeText());
            // Saved without its tax id, which no check then holds up.
            state.card().taxId().edit(QString());
        } else {
            state.newClient();
        }
        POS_TRY_VERIFY(!state.lookups().loadingStates());
        // Looked up in the section now shown, because a section that was left can linger in the
        // screen with fields of the same names.
        auto* name = screen->sectionView()->findChild<QLineEdit*>(u"vendorName"_s);
        name->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(name, u"Nova Loja"_s);
        auto* save = screen->sectionView()->findChild<QPushButton*>(u"vendorSave"_s);
        auto* cancel = screen->sectionView()->findChild<QPushButton*>(u"vendorCancel"_s);
        renderPage(screen.get(), size);
        screen->findChild<QScrollArea*>()->ensureWidgetVisible(save, 0, 0);
        QVERIFY(shownWhole(save));
        // This one point serves as the place of the tap, the expected centre of the button
        // afterwards, and the spot probed at the end.
        const QPoint finger = save->mapTo(screen.get(), save->rect().center());
        const QPoint cancelAt = cancel->mapTo(screen.get(), QPoint());
        TestBackOfficeServer& server = m_world->office().server();
        // The count is taken just before the tap and compared with one more, so the check does not
        // rely on the server starting from zero.
        const qsizetype before = server.requestsOn(u"Mob:SaveEntity"_s).size();

        loseNextReply(server, lost, u"Mob:SaveEntity"_s);
        // The click is sent to the window at a point, not to the button, so Qt works out what lies
        // there just as it does for a finger.
        QTest::mouseClick(screen->windowHandle(), Qt::LeftButton, {}, finger);
        // The request has to reach the server before the clock is moved, so that the time passes
        // while the save is waiting for its answer.
        POS_TRY_COMPARE(server.requestsOn(u"Mob:SaveEntity"_s).size(), before + 1);
        // In this case no answer comes and nothing else ends the wait, so the clock is moved on by
        // the whole default timeout. The other cases end without it.
        if (lost == LostReply::silentAfterActing) {
            clock.advance(SoapPostOptions::kDefaultTimeout);
        }
        POS_TRY_VERIFY(!state.isSaving());
        // There must be a notice before its text is read from the optional below.
        QVERIFY(state.noticeText());
        auto* notice = screen->findChild<QLabel*>(u"vendorNotice"_s);
        QCOMPARE(notice->text(), *state.noticeText());
        const QString shot = u"vendedor-card-lost-save-"_s + QTest::currentDataTag();
        saveSnapshot(screen.get(), size,
                     shot.toLower().replace(u", "_s, u"-"_s).replace(u' ', u'-'));
        QVERIFY(shownWhole(notice));
        QCOMPARE(save->mapTo(screen.get(), save->rect().center()), finger);
        QCOMPARE(cancel->mapTo(screen.get(), QPoint()), cancelAt);
        // Equal positions do not show that nothing covers the button; childAt returns the widget
        // that is really on top at that point.
        QCOMPARE(screen->childAt(finger), save);
    }

    // The search opened again from the menu starts afresh: the keys typed
    // then are the whole term sent, and a term no customer has says so.
    void theSearchOpenedAgainStartsAfresh() {
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        screen->resize(1280, 800);
        screen->show();
        // Keys sent to a window go to its focus widget, so the window must be active and not just
        // exposed.
        QVERIFY(QTest::qWaitForWindowActive(screen.get(), kBackstopMs));
        PosVendedorScreenState& state = screen->state();
        TestBackOfficeServer& server = m_world->office().server();
        // The keys go to the window and the test never clicks into the field, so typing works only
        // if opening the search puts the focus there. Each character is passed as Latin-1, which
        // is enough for the plain letters and digits used here.
        const auto typeIn = [&](const QString& text) {
            for (const QChar key : text) {
                QTest::keyClick(screen->windowHandle(), key.toLatin1());
            }
        };
        // The section is compared right after the click without a wait, so the menu entry must
        // switch it at once.
        const auto openSearch = [&] {
            auto* entry = screen->findChild<QWidget*>(u"vendorMenuSearch"_s);
            QVERIFY(entry);
            QTest::mouseClick(entry, Qt::LeftButton);
            QCOMPARE(state.section(), SalespersonSection::pesquisarEntidade);
        };
        openSearch();
        typeIn(u"pad"_s);
        POS_TRY_COMPARE(server.requestsOn(u"Mob:ReadEntity"_s).size(), 1);
        // The first search is allowed to finish before the section is left, so its answer cannot
        // arrive in the middle of the second one.
        POS_TRY_VERIFY(!state.search().searching());
        QTest::mouseClick(screen->findChild<QPushButton*>(u"vendorBack"_s), Qt::LeftButton);
        QCOMPARE(state.section(), SalespersonSection::menu);

        openSearch();
        // The field of the section shown: the one left goes later.
        auto* field = screen->sectionView()->findChild<QLineEdit*>(u"vendorClientSearch"_s);
        QVERIFY(field);
        QCOMPARE(field->text(), QString());
        typeIn(u"503504564"_s);
        QCOMPARE(field->text(), u"503504564"_s);
        POS_TRY_COMPARE(server.requestsOn(u"Mob:ReadEntity"_s).size(), 2);
        // If the earlier term had stayed in the field, the query would have been "pad503504564";
        // if the first keys had been lost, it would be shorter.
        QCOMPARE(server.requestsOn(u"Mob:ReadEntity"_s).last().query, u"503504564"_s);
        POS_TRY_VERIFY(!state.search().searching());
        QVERIFY(state.search().clients().isEmpty());
        auto* notice = screen->findChild<QLabel*>(u"vendorNotice"_s);
        QCOMPARE(notice->text(), u"Sem resultados."_s);
        QVERIFY(shownWhole(notice));
    }

    // In either language and direction the notice line says, in sight, that
    // a search found nothing and what became of a close whose answer was
    // lost, however long the order.
    void theNoticeLineInEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // The direction is a column of its own because the test sets language and layout direction
        // in two separate calls.
        QTest::newRow("pt") << u"pt-PT"_s << Qt::LeftToRight;
        QTest::newRow("ar") << u"ar"_s << Qt::RightToLeft;
    }
    void theNoticeLineInEachLanguage() {
        QFETCH(QString, language);
        QFETCH(Qt::LayoutDirection, direction);
        PosLocaleController::useConfiguredCode(language);
        qApp->setLayoutDirection(direction);
        // Language and direction belong to the whole application, so they are put back even when a
        // failed check returns early. The guard is declared before the screen and therefore runs
        // after the screen is gone.
        const auto restore = qScopeGuard([] {
            PosLocaleController::useConfiguredCode(std::nullopt);
            qApp->setLayoutDirection(Qt::LeftToRight);
        });
        const QSize size(1280, 800);
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        PosVendedorScreenState& state = screen->state();
        POS_TRY_VERIFY(!state.lookups().loadingLookups());
        state.showSection(SalespersonSection::pesquisarEntidade);
        POS_AWAIT(state.search().searchClients(u"zzz"_s));
        auto* notice = screen->findChild<QLabel*>(u"vendorNotice"_s);
        // The expected words are looked up by key, so one comparison serves both languages.
        const QString noResults = PosText::of(QLocale()).ui(u"noResults"_s);
        QCOMPARE(notice->text(), noResults);
        saveSnapshot(screen.get(), size, u"vendedor-no-results-"_s + language);
        QVERIFY(shownWhole(notice));

        m_world->office().server().world().products.append({u"CAFE_CHEIO"_s, u"CAFE_CHEIO"_s,
                                                            u"0,90"_s, u"Un"_s, u"Bebidas"_s, true,
                                                            false, u"1234,5"_s});
        POS_AWAIT(state.search().selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
        state.startRequest();
        POS_AWAIT(state.order().searchProducts(u"ca"_s));
        for (int i = 0; i < 5; ++i) {
            // The index runs 0, 1, 0, 1, 0, which makes five lines out of two products, so the
            // search has to return at least two.
            POS_AWAIT(state.order().sendProduct(state.order().products().at(i % 2)));
        }
        loseNextReply(m_world->office().server(), LostReply::droppedAfterActing,
                      u"Mob:CloseRequest"_s);
        POS_AWAIT(state.order().closeRequest());
        // With the answer to the close lost, the five lines must still be there, and the notice
        // has to be in sight in spite of their length.
        QCOMPARE(state.order().lines().size(), 5);
        QCOMPARE(notice->text(), *state.noticeText());
        saveSnapshot(screen.get(), size, u"vendedor-order-lost-close-"_s + language);
        QVERIFY(shownWhole(notice));
    }

    // Escape does what the section's back button does, section after section.
    void escapeGoesBackASection() {
        Navigator navigator;
        navigator.registerRoute(Routes::login, [] { return new NavigatorPage; });
        PosVendedorScreen* screen = m_world->makeScreen(m_world->session());
        // The screen becomes the navigator's only page, so its depth is 1 from here on.
        navigator.pushAndRemoveAll(screen);
        navigator.resize(1280, 800);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        PosVendedorScreenState& state = screen->state();
        POS_AWAIT(state.search().selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
        state.startRequest();
        QCOMPARE(state.section(), SalespersonSection::encomenda);
        // Escape is delivered to the focus widget and passed up through its parents, so something
        // must hold the focus for the key to reach the screen.
        QVERIFY(QApplication::focusWidget());

        QTest::keyClick(navigator.windowHandle(), Qt::Key_Escape);
        // The way back is from the order to the customer's card and from there to the menu, one
        // section for each key press.
        POS_TRY_COMPARE(state.section(), SalespersonSection::criarEntidade);
        QTest::keyClick(navigator.windowHandle(), Qt::Key_Escape);
        POS_TRY_COMPARE(state.section(), SalespersonSection::menu);
        // Both steps happened inside the one page: the navigator has neither dropped the screen
        // nor gone to another.
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage(), screen);
    }

    void exitLeavesOnlyTheSignIn() {
        Navigator navigator;
        // The sign-in route is registered with a bare page, since the exit needs somewhere to go
        // and only the route is checked.
        navigator.registerRoute(Routes::login, [] { return new NavigatorPage; });
        PosVendedorScreen* screen = m_world->makeScreen(m_world->session());
        navigator.pushAndRemoveAll(screen);
        auto* exitButton = screen->findChild<QPushButton*>(u"vendorExit"_s);
        QVERIFY(exitButton);
        exitButton->click();
        POS_TRY_COMPARE(navigator.depth(), 1);
        // A depth of 1 is also true of the salesperson screen on its own, so it is the route that
        // tells that sign-in has taken its place.
        QCOMPARE(navigator.routeOf(navigator.currentPage()), Routes::login);
    }
};

// Supplies a main function with a QApplication, which widgets need. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstPosVendedorScreen)
#include "tst_pos_vendedor_screen.moc"
