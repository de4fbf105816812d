/*
 * Checks how several requests in flight at once share one expired-session warning. A scripted
 * HTTPS server answers each with a session fault, the client holds the requests while the
 * application's navigator shows the dialog, and pressing its button releases them with an
 * exception each. The application is therefore built before the requests start, and the coroutine
 * results live in plain structs that the test can poll.
 */
#include "app/my_app.h"
#include "client/pos_session_expired_exception.h"
#include "client/pos_session_navigation.h"
#include "client/shared_functions.h"
#include "i18n/pos_translation_assets.h"
#include "platform/memory_preference_store.h"
#include "settings/config_service.h"
#include "support/backstop.h"
#include "support/named_page.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"
#include "ui/message_dialog.h"
#include "ui/navigator.h"

#include <QCoroTask>
#include <QPushButton>
#include <QTest>

namespace {

// An exception other than the expected one leaves done false, so the wait for it fails; done
// without expired means the request returned normally.
struct Outcome {
    bool done = false;
    bool expired = false;
};

// The endpoint is taken by value because the coroutine outlives the call. The outcome is only
// pointed to, so it must outlive the task: the test declares its outcomes before its tasks.
QCoro::Task<> post(QUrl endpoint, Outcome* outcome) {
    try {
        SoapPostOptions options;
        // Even a caller that asks for error bodies as results must get an expired session as an
        // exception.
        options.returnBodyOnError = true;
        co_await SharedFunctions(ConfigService(std::make_shared<MemoryPreferenceStore>()))
            .soapPost(QStringLiteral("urn:test/Mob"), QStringLiteral("<x/>"), endpoint, options);
    } catch (const PosSessionExpiredException&) {
        outcome->expired = true;
    }
    outcome->done = true;
}

}  // namespace

// Three requests meet an expired session over HTTPS: one dialog, three
// exceptions, and the sign-in alone on the stack after "OK".
class TestSessionExpiry : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        trustTestCa();
        POS_AWAIT(PosTranslationAssets::load());
    }

    void oneWarningThenSignInAlone() {
        TestBackOfficeServer server;
        QVERIFY(server.start());
        // One fault for each request, so all three meet the expiry themselves.
        for (int i = 0; i < 3; ++i) {
            server.enqueue(ScriptedReply::fault(QStringLiteral("Sessão Inválida")));
        }

        AppRoutes routes = AppRoutes::defaults();
        int logins = 0;
        routes.login = [&logins](QWidget*) {
            ++logins;
            return namedPage(QStringLiteral("login"));
        };
        routes.home = [](QWidget*) { return namedPage(QStringLiteral("workspace")); };
        MyApp app(routes,
                  std::make_shared<ConfigService>(std::make_shared<MemoryPreferenceStore>()));
        app.show();
        app.navigator()->push(new NavigatorPage);  // something above, to be cleared

        Outcome outcomes[3];
        QCoro::Task<> tasks[] = {post(server.endpoint(), &outcomes[0]),
                                 post(server.endpoint(), &outcomes[1]),
                                 post(server.endpoint(), &outcomes[2])};
        // First all requests arrive, then all wait. Only then does a count of one dialog show that
        // the later two joined the first one's warning.
        POS_TRY_COMPARE(server.requests().size(), 3);
        // All three wait for the one warning.
        POS_TRY_COMPARE(PosSessionNavigation::waitingRequests(), 3);
        QCOMPARE(app.navigator()->dialogCount(), 1);
        QVERIFY(!outcomes[0].done && !outcomes[1].done && !outcomes[2].done);

        auto* dialog = app.navigator()->currentDialog();
        QCOMPARE(dialog->objectName(), u"sessionExpiredDialog");
        const auto buttons = dialog->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), u"OK");
        // A tap outside does not dismiss it.
        QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(app.navigator()->dialogCount(), 1);
        buttons.first()->click();

        POS_TRY_VERIFY(outcomes[0].done && outcomes[1].done && outcomes[2].done);
        QVERIFY(outcomes[0].expired && outcomes[1].expired && outcomes[2].expired);
        // Three expired requests build the sign-in page once, not three times.
        QCOMPARE(logins, 1);
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(app.navigator()->currentPage()->objectName(), u"login");
        QCOMPARE(app.navigator()->dialogCount(), 0);
    }
};

QTEST_MAIN(TestSessionExpiry)
#include "tst_session_expiry.moc"
