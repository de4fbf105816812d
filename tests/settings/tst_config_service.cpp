/*
 * Runs ConfigService against an in-memory preference store, with the record kept as text under the
 * key app_config. Some tests plant raw text and check what load makes of it, others save an
 * AppConfig and read back the text or the loaded value. The store and the service share one
 * object, so a test can also make the store fail and watch the error come out of the service. The
 * service's calls are coroutines, and POS_AWAIT runs each one to its result before the next step.
 */
#include "platform/memory_preference_store.h"
#include "settings/config_service.h"

#include "support/task_outcome.h"

#include <QCoroTask>
#include <QTest>

namespace {

// The two servers differ in host and in the HTTPS flag, so a switch from api_1 to api_2 must
// change both parts of the address. The terminal is balcao and not the default restaurante, so a
// terminal lost on the way shows up.
AppConfig twoServerConfig() {
    AppConfig::Fields fields;
    fields.apiConfigurations = {ApiConfiguration(u"api_1"_qs, u"Sala"_qs, u"a.com"_qs, true),
                                ApiConfiguration(u"api_2"_qs, u"Bar"_qs, u"b.com"_qs, false)};
    fields.activeApiId = u"api_1"_qs;
    fields.server = u"a.com"_qs;
    fields.terminal = PosTerminal::balcao;
    return AppConfig(std::move(fields));
}

}  // namespace

class TestConfigService : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before every test and every data row, so no record or failure flag
    // carries over from one to the next.
    void init() {
        m_store = std::make_shared<MemoryPreferenceStore>();
        m_service = std::make_unique<ConfigService>(m_store);
    }

    // Text that is not JSON and valid JSON that is not an object are held to the same result, no
    // configuration, and neither may throw.
    void undecodableRecordsReadAsNone_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("blank") << "  \n ";
        QTest::newRow("not json") << "server=a.com";
        QTest::newRow("cut short") << R"({"server":"a.com")";
        QTest::newRow("array") << R"([{"server":"a.com"}])";
        QTest::newRow("string") << R"("a.com")";
        QTest::newRow("number") << "42";
        QTest::newRow("null") << "null";
    }

    void undecodableRecordsReadAsNone() {
        QFETCH(QString, stored);
        m_store->setString(u"app_config"_qs, stored);
        QCOMPARE(POS_AWAIT(m_service->load()), std::nullopt);
    }

    void missingRecordReadsAsNone() { QCOMPARE(POS_AWAIT(m_service->load()), std::nullopt); }

    // An empty object counts as a record, unlike the rows above: each missing field takes its
    // default and the server list still gets one entry.
    void anObjectReadsWithDefaults() {
        m_store->setString(u"app_config"_qs, u"{}"_qs);
        const std::optional<AppConfig> config = POS_AWAIT(m_service->load());
        QVERIFY(config.has_value());
        QCOMPARE(config->terminal(), PosTerminal::restaurante);
        QCOMPARE(config->speechLocale(), u"pt-PT");
        QCOMPARE(config->apiConfigurations().size(), 1);
    }

    // The planted record is not in the form that save writes: the first server has a scheme and a
    // path, the second lacks a description, and the locale uses an underscore. Loading settles
    // these once, so saving and loading again must give an equal value.
    void saveAndLoadGiveTheSameRecord() {
        m_store->setString(
            u"app_config"_qs,
            QString::fromUtf8(
                R"({"apiConfigurations":[{"id":"api_1","description":"Café Central",)"
                "\"server\":\"http://a.com/pos/\"},{\"id\":\"api_2\",\"server\":\"b.com\"}],"
                R"("activeApiId":"api_2","terminal":"vendedor","speechLocale":"de_AT",)"
                R"("bluetoothPrinterMac":"00:11","ttsVoiceName":"Anna"})"));
        const std::optional<AppConfig> first = POS_AWAIT(m_service->load());
        QVERIFY(first.has_value());
        POS_AWAIT(m_service->save(*first));
        const QString storedText = m_store->getString(u"app_config"_qs).value();
        // The active server is api_2, which has no HTTPS flag in the planted text, and its address
        // comes out as https. The check also pins the order of the first two keys.
        const QString expectedStart =
            QString::fromUtf8("{\"apiUrl\":\"https://b.com/service.asmx\",\"server\":\"b.com\"");
        QVERIFY(storedText.startsWith(expectedStart));
        QVERIFY(storedText.contains(u"Café Central"));  // stored as text, not escaped away
        const std::optional<AppConfig> second = POS_AWAIT(m_service->load());
        QCOMPARE(second, first);
    }

    // A failing store must stay distinct from a missing record, so load throws instead of giving
    // none. selectApi fails on the read alone, because it needs the stored record before it can
    // change it.
    void storeFailuresReachTheCaller() {
        m_store->setString(u"app_config"_qs, u"{}"_qs);
        m_store->failReads = true;
        QVERIFY(taskThrows<StorageError>(m_service->load()));
        QVERIFY(taskThrows<StorageError>(m_service->selectApi(u"api_1"_qs)));
        m_store->failReads = false;
        m_store->failWrites = true;
        QVERIFY(taskThrows<StorageError>(m_service->save(twoServerConfig())));
    }

    void selectApiChangesTheStoredActiveServer() {
        POS_AWAIT(m_service->save(twoServerConfig()));
        POS_AWAIT(m_service->selectApi(u"api_2"_qs));
        const std::optional<AppConfig> config = POS_AWAIT(m_service->load());
        QVERIFY(config.has_value());
        QCOMPARE(config->activeApiId(), u"api_2");
        QCOMPARE(config->server(), u"b.com");
        // The scheme is http because api_2 was saved with its HTTPS flag off.
        QCOMPARE(config->apiUrl(), u"http://b.com/service.asmx");
        QCOMPARE(config->terminal(), PosTerminal::balcao);
    }

    // With nothing to change, selectApi must not create a record holding just the chosen id.
    void selectApiWithoutRecordWritesNothing() {
        POS_AWAIT(m_service->selectApi(u"api_2"_qs));
        QVERIFY(m_store->values().isEmpty());
    }

  private:
    std::shared_ptr<MemoryPreferenceStore> m_store;
    std::unique_ptr<ConfigService> m_service;
};

QTEST_GUILESS_MAIN(TestConfigService)
#include "tst_config_service.moc"
