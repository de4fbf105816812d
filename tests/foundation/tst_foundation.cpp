/*
 * Checks the texts that exceptions show to users, JSON objects that keep insertion order, a runner
 * that turns whatever a coroutine throws into a text, and the manual and system clocks. The two
 * data-driven tests take their rows from the matching _data function. Tests that wait install a
 * ManualClock through ScopedClock before starting a coroutine, which then stays suspended in
 * delay() until advance() reaches its due time, so no real time has to pass.
 */
#include "foundation/clock.h"
#include "foundation/edge_runner.h"
#include "foundation/ordered_json.h"
#include "foundation/pos_exception.h"
#include "support/manual_clock.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;

class TestFoundation : public QObject {
    Q_OBJECT

  private slots:
    void userTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("format") << FormatException("Resposta inválida.").userText()
                                << "FormatException: Resposta inválida.";
        QTest::newRow("format without message")
            << FormatException("").userText() << "FormatException";
        QTest::newRow("state") << StateError("Talão fechado.").userText()
                               << "Bad state: Talão fechado.";
        QTest::newRow("plain") << PlainException("Falhou.").userText() << "Exception: Falhou.";
        QTest::newRow("argument") << ArgumentError("Vazio.").userText()
                                  << "Invalid argument(s): Vazio.";
        QTest::newRow("named argument") << ArgumentError("Vazio.", "documentId").userText()
                                        << "Invalid argument(s) (documentId): Vazio.";
        // An exception from outside the family goes through userTextOf and gets the same prefix as
        // PlainException.
        QTest::newRow("foreign exception")
            << userTextOf(std::runtime_error("boom")) << "Exception: boom";
    }

    void userTexts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void orderedJsonKeepsInsertionOrder() {
        OrderedJsonObject inner;
        // The keys go in against alphabetical order, so output that sorted them would fail the
        // comparison.
        inner.insert("z", 1).insert("a", QJsonValue::Null);
        OrderedJsonObject record;
        // One string covers four escapes: quote, backslash, newline and a control character, while
        // é must stay as plain UTF-8.
        record.insert("zeta", "é\"\\\n\u0001")
            .insert("alpha", true)
            .insert("mid", 2.5)
            .insert("list", QList<OrderedJsonObject>{inner, inner})
            .insert("plain", QJsonArray{1, "x"})
            .insert("nested", inner);
        const QByteArray json = record.toJson();
        QCOMPARE(json, QByteArray("{\"zeta\":\"é\\\"\\\\\\n\\u0001\",\"alpha\":true,\"mid\":2.5,"
                                  "\"list\":[{\"z\":1,\"a\":null},{\"z\":1,\"a\":null}],"
                                  "\"plain\":[1,\"x\"],\"nested\":{\"z\":1,\"a\":null}}"));
        // QJsonObject sorts its keys, so the parsed copy can only prove the value; order is
        // checked on the bytes and on keys().
        const auto parsed = QJsonDocument::fromJson(json).object();
        QCOMPARE(parsed.value("zeta").toString(), QString::fromUtf8("é\"\\\n\u0001"));
        QCOMPARE(record.keys(),
                 QList<QString>({"zeta", "alpha", "mid", "list", "plain", "nested"}));
    }

    void edgeRunnerCatchesEveryError_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("state error") << 0 << "Bad state: x";
        QTest::newRow("std exception") << 1 << "Exception: y";
        QTest::newRow("anything") << 2 << "Exception: erro inesperado.";
        QTest::newRow("success") << 3 << "";
    }

    void edgeRunnerCatchesEveryError() {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        ManualClock clock;
        ScopedClock scope(clock);
        QString shown;
        // The lambda reads kind from its closure after the delay, so the runner has to keep that
        // closure alive until the coroutine ends.
        EdgeRunner::start(
            [kind]() -> QCoro::Task<> {
                co_await delay(10ms);
                if (kind == 0) {
                    throw StateError("x");
                }
                if (kind == 1) {
                    throw std::runtime_error("y");
                }
                if (kind == 2) {
                    // An int carries no message, so the fixed fallback text is expected.
                    throw 42;
                }
            },
            [&shown](const QString& text) { shown = text; });
        QVERIFY(shown.isEmpty());
        // The coroutine resumes and its error is reported inside advance(), as the next line
        // compares without running an event loop.
        clock.advance(10ms);
        QCOMPARE(shown, expected);
    }

    void manualClockResumesInDueOrder() {
        ManualClock clock(QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)), 42);
        ScopedClock scope(clock);
        QCOMPARE(Clock::instance().now().microsecond, 42);
        QStringList order;
        // ms and name are copied into each coroutine, but order is reached through the closure, so
        // wait must outlive both tasks.
        auto wait = [&order](int ms, QString name) -> QCoro::Task<> {
            co_await delay(std::chrono::milliseconds(ms));
            order << name;
        };
        // The later deadline starts first, so resuming in start order would give slow before fast.
        auto slow = wait(700, "slow");
        auto fast = wait(350, "fast");
        clock.advance(349ms);
        QVERIFY(order.isEmpty());
        clock.advance(1ms);
        QCOMPARE(order, QStringList{"fast"});
        // The clock goes from 350 ms to 1350 ms, past the 700 ms deadline.
        clock.advance(1s);
        QCOMPARE(order, QStringList({"fast", "slow"}));
        QCOMPARE(clock.pendingDelays(), 0);
    }

    void systemClockReadsMicroseconds() {
        const ClockReading reading = SystemClock().now();
        QVERIFY(reading.microsecond >= 0 && reading.microsecond < 1'000'000);
        // Integer division drops the part below a millisecond: 123456 microseconds must match 123
        // ms in the same reading.
        QCOMPARE(reading.local.time().msec(), reading.microsecond / 1000);
        QVERIFY(qAbs(reading.local.secsTo(QDateTime::currentDateTime())) < 5);
    }
};

QTEST_GUILESS_MAIN(TestFoundation)
#include "tst_foundation.moc"
