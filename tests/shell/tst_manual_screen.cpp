#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_translation_assets.h"
#include "settings/build_settings.h"
#include "shell/manual_screen.h"
#include "support/backstop.h"
#include "support/drawn_runs.h"
#include "support/page_snapshot.h"
#include "support/task_outcome.h"
#include "ui/frame_locale.h"
#include "ui/pos_theme.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestManualScreen : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        PosTheme::apply(*qApp);
        POS_AWAIT(PosTranslationAssets::load());
    }
    void cleanupTestCase() { BuildSettings::instance() = BuildSettings{}; }

    void codesReadAsWritten_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("written");
        // The service's path is the text's own; the host and the demo
        // password are the build's, put in the text's places.
        QTest::newRow("pt-PT, path") << u"pt-PT"_s << Qt::LeftToRight << u"/service.asmx"_s;
        QTest::newRow("pt-PT, host") << u"pt-PT"_s << Qt::LeftToRight << u"pos.example.com/pos/"_s;
        QTest::newRow("pt-PT, password") << u"pt-PT"_s << Qt::LeftToRight << u"kw-ol!"_s;
        QTest::newRow("ar, path") << u"ar"_s << Qt::RightToLeft << u"/service.asmx"_s;
        QTest::newRow("ar, host") << u"ar"_s << Qt::RightToLeft << u"pos.example.com/pos/"_s;
        QTest::newRow("ar, password") << u"ar"_s << Qt::RightToLeft << u"kw-ol!"_s;
    }
    // Every address, path and password the manual names reads as it is typed,
    // in a right-to-left manual too: a slash or a stop at its end stays there.
    void codesReadAsWritten() {
        QFETCH(QString, language);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, written);
        BuildSettings::instance().defaultServiceHost = u"pos.example.com/pos/"_s;
        BuildSettings::instance().demoUser = u"demo"_s;
        BuildSettings::instance().demoPassword = u"kw-ol!"_s;
        FrameLocale::set(PosLocaleCatalog::materialLocale(language));
        QApplication::setLayoutDirection(direction);
        const auto restore = qScopeGuard([] {
            FrameLocale::set(PosLocaleCatalog::ptPt().locale());
            QApplication::setLayoutDirection(Qt::LeftToRight);
        });
        ManualScreen screen;
        renderPage(&screen, {1280, 800});
        const QList<QLabel*> labels = screen.findChildren<QLabel*>();
        const auto naming = std::find_if(labels.cbegin(), labels.cend(), [&](const QLabel* label) {
            return label->isVisible() && label->text().contains(written.sliced(1, 4));
        });
        QVERIFY(naming != labels.cend());
        // On one line, as a wider screen shows it: a line may well break
        // after the slash, the order on a line is what is read here.
        (*naming)->setWordWrap(false);
        (*naming)->resize((*naming)->sizeHint());
        const QList<DrawnRun> runs = drawnRuns(*naming);
        const auto part = std::find_if(runs.cbegin(), runs.cend(), [&](const DrawnRun& run) {
            return run.text.contains(written.sliced(1, 4));
        });
        QVERIFY(part != runs.cend());
        // The line it stands on, read from left to right.
        const QRectF line(0, part->box.top(), (*naming)->width(), part->box.height());
        const QString read = readLeftToRight(runs, line);
        QVERIFY2(read.contains(written), qPrintable(read));
    }
};

QTEST_MAIN(TestManualScreen)
#include "tst_manual_screen.moc"
