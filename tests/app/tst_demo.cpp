#include "app/my_app.h"
#include "app/session_start_screen.h"
#include "i18n/pos_translation_assets.h"
#include "sales/classic_terminal_selector_screen.h"
#include "sales/classic_workspace.h"
#include "shell/login_screen.h"
#include "support/backstop.h"
#include "support/demo_authority.h"
#include "support/demo_profile.h"
#include "support/task_outcome.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The demo back office as scripts/run --demo starts it, with what it prints.
class DemoBackOffice {
  public:
    DemoBackOffice() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_output += m_process.readAllStandardOutput(); });
        m_process.start(QStringLiteral(POS_TEST_BACKOFFICE_SERVER), {u"--demo"_s});
    }
    ~DemoBackOffice() {
        m_process.terminate();
        m_process.waitForFinished(kBackstopMs);
    }

    QProcess& process() { return m_process; }
    // Ready once it has printed the sign-in.
    bool ready() const { return !printed(u"password"_s).isEmpty(); }
    // The text after "name: " on the line it printed, "" while none.
    QString printed(const QString& name) const {
        const QRegularExpression line(u"^"_s + QRegularExpression::escape(name) + u": (.*)$"_s,
                                      QRegularExpression::MultilineOption);
        return line.match(QString::fromUtf8(m_output)).captured(1);
    }
    // The requests it logged that begin so: a route ("Access"), a route and
    // its version ("Mob:POS.Get 1.0").
    int logged(const QString& route) const {
        return int(QString::fromUtf8(m_output).count(
            QRegularExpression(u"^\\S+ "_s + QRegularExpression::escape(route) + u"( |$)"_s,
                               QRegularExpression::MultilineOption)));
    }

  private:
    QProcess m_process;
    QByteArray m_output;
};

template <typename Page>
Page* current(MyApp& app) {
    return qobject_cast<Page*>(app.navigator()->currentPage());
}

QStringList shown(const QList<ClassicTicketLine>& lines) {
    QStringList out;
    for (const ClassicTicketLine& line : lines) {
        out.append(line.quantity + u" × "_s + line.description);
    }
    out.sort();
    return out;
}

}  // namespace

// The demo as a new user meets it: the back office that scripts/run --demo
// starts writes a profile of its own, and the application in that profile
// signs in with the user it printed and opens a table with its lines.
class TestDemo : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // This test's own profile, before anything reads a setting; the back
        // office inherits it. The application's own names find its settings.
        QVERIFY(m_profile.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_profile.filePath(u"config"_s)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_profile.filePath(u"data"_s)));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_profile.filePath(u"cache"_s)));
        QCoreApplication::setOrganizationName(u"Daduvi"_s);
        QCoreApplication::setApplicationName(u"Daduvi"_s);
        POS_AWAIT(PosTranslationAssets::load());
        QVERIFY(PosTheme::apply(*qApp));
    }

    void signsInAndReadsATable() {
        DemoBackOffice office;
        // Each wait runs the event loop until it is idle between its looks:
        // the Secret Service answers the sign-in through callbacks of the GLib
        // loop, which a single pass per look did not reach.
        QVERIFY(waitUntil(
            [&] { return office.ready() || office.process().state() == QProcess::NotRunning; }));
        QVERIFY(office.ready());
        QCOMPARE(office.printed(u"user"_s), u"caixa"_s);
        QVERIFY(trustDemoAuthority(office.printed(u"CA file"_s)));

        MyApp app;
        app.resize(1280, 800);
        app.show();
        QVERIFY(waitUntil([&] {
            return current<LoginScreen>(app) && current<LoginScreen>(app)->state().loaded();
        }));
        LoginScreen* login = current<LoginScreen>(app);
        // The profile's one server, and the printed user filled in.
        QCOMPARE(login->state().servers().size(), 1);
        QCOMPARE(login->state().servers().first().server(),
                 office.printed(u"address"_s).remove(u"https://"_s).remove(u"/service.asmx"_s));
        auto* username = login->findChild<QLineEdit*>(u"usernameField"_s);
        QCOMPARE(username->text(), office.printed(u"user"_s));
        QTest::keyClicks(login->findChild<QLineEdit*>(u"passwordField"_s),
                         office.printed(u"password"_s));
        login->findChild<QPushButton*>(u"signInButton"_s)->click();

        // A table terminal: the session start opens the workspace, whose
        // table selector lists the café's tables with their open amounts.
        QVERIFY(waitUntil([&] {
            return current<ClassicTerminalSelectorScreen>(app) &&
                   !current<ClassicTerminalSelectorScreen>(app)->state().loading();
        }));
        // What the back office printed of it reaches this process on its own time.
        QVERIFY(waitUntil([&] { return office.logged(u"Access"_s) > 0; }));
        QCOMPARE(office.logged(u"Access"_s), 1);
        ClassicTerminalSelectorScreen* selector = current<ClassicTerminalSelectorScreen>(app);
        QCOMPARE(selector->state().tables().size(), 11);
        auto* tiles = selector->findChild<RecordListView*>(u"tableTiles"_s);
        QVERIFY(tiles);
        QModelIndex tableTwo;
        for (int row = 0; row < tiles->model()->rowCount(); ++row) {
            const QModelIndex tile = tiles->model()->index(row, 0);
            if (tile.data(Qt::AccessibleTextRole).toString().startsWith(u"Mesa 02, "_s)) {
                tableTwo = tile;
            }
        }
        QVERIFY(tableTwo.isValid());
        QCOMPARE(tableTwo.data(Qt::AccessibleTextRole).toString(), u"Mesa 02, 6,10 €"_s);
        QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {},
                          tiles->tileRect(tiles->visualRect(tableTwo)).center());

        QVERIFY(waitUntil([&] { return current<SessionStartScreen>(app) != nullptr; }));
        auto* workspace =
            qobject_cast<ClassicWorkspace*>(current<SessionStartScreen>(app)->workingScreen());
        QVERIFY(workspace);
        ClassicWorkspaceState& state = workspace->state();
        QVERIFY(waitUntil([&] {
            return state.tableText() == u"2"_s && !state.busy() && !state.lines().isEmpty();
        }));
        QCOMPARE(shown(state.lines()),
                 (QStringList{u"1 × Tosta mista"_s, u"1 × Água 50cl"_s, u"2 × Café"_s}));
        QVERIFY(!state.error());
        QVERIFY(waitUntil([&] { return office.logged(u"Mob:POS.Get 1.0"_s) > 0; }));
    }

    // The demo writes its settings into a profile of its own, never over one
    // that holds anything (the one signed in above, when it ran first).
    void leavesAProfileInUseAlone() {
        QFile settings(DemoProfile::settingsFile());
        if (!settings.exists()) {
            QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write("[General]\nbiometric_login_enabled=false\n");
            settings.close();
        }
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray before = settings.readAll();
        settings.close();

        DemoBackOffice office;
        QVERIFY(office.process().waitForFinished(kBackstopMs));
        QCOMPARE(office.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(office.process().exitCode(), 1);
        QVERIFY(!office.ready());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), before);
    }

  private:
    QTemporaryDir m_profile;
};

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
