/*
 * Checks two preference stores, one kept in a settings file and one in memory. The file store is
 * written through one object and read through another on the same path, in a temporary folder that
 * goes with the test. The memory store is checked for its lists and for the two switches that make
 * its reads and writes throw StorageError. Reads give an optional, so a missing key can be told
 * from an empty or zero value.
 */
#include "platform/memory_preference_store.h"
#include "platform/settings_preference_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPreferenceStore : public QObject {
    Q_OBJECT

  private slots:
    void settingsKeepValuesAcrossStores() {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.ini");
        {
            // The inner scope destroys this store before the next one opens the file, so no value
            // is read from the object that wrote it.
            SettingsPreferenceStore store(path);
            store.setString("app_config", R"({"language":"pt-PT","apis":[]})");
            store.setBool("biometric_login_enabled", true);
            store.setInt("pos.config.pin.failures.v1", 4);
            store.setString("pos.auth.username.abc", "Maria João");
            store.setString("gone", "x");
            store.remove("gone");
        }
        SettingsPreferenceStore store(path);
        QCOMPARE(store.getString("app_config"), R"({"language":"pt-PT","apis":[]})");
        QCOMPARE(store.getBool("biometric_login_enabled"), true);
        QCOMPARE(store.getInt("pos.config.pin.failures.v1"), 4);
        QCOMPARE(store.getString("pos.auth.username.abc"), u"Maria João");
        QVERIFY(!store.getString("gone").has_value());
        QVERIFY(!store.contains("gone"));
        QVERIFY(store.contains("app_config"));
        // Text that is no number gives no value, not 0.
        QVERIFY(!store.getInt("app_config").has_value());
    }

    void listsKeepTheirTexts_data() {
        QTest::addColumn<QStringList>("list");
        QTest::newRow("several") << QStringList{"ana@x.pt", "Rui@Y.pt", "c@z.pt"};
        QTest::newRow("one") << QStringList{"ana@x.pt"};
        // An empty list must come back as a list, unlike a key that was never set.
        QTest::newRow("none") << QStringList{};
        QTest::newRow("commas, quotes and accents")
            << QStringList{"a,b@x.pt", "\"quoted\" text", " spaced ", "joão@café.pt", ""};
    }

    void listsKeepTheirTexts() {
        QFETCH(QStringList, list);
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.ini");
        SettingsPreferenceStore(path).setStringList("pos_document_email_by_vat_PT123", list);
        QCOMPARE(SettingsPreferenceStore(path).getStringList("pos_document_email_by_vat_PT123"),
                 list);
        QVERIFY(!SettingsPreferenceStore(path).getStringList("other").has_value());

        MemoryPreferenceStore memory;
        memory.setStringList("k", list);
        QCOMPARE(memory.getStringList("k"), list);
        // A stored list is not handed out as a single string.
        QVERIFY(!memory.getString("k").has_value());
        memory.failReads = true;
        QVERIFY_THROWS_EXCEPTION(StorageError, memory.getStringList("k"));
        memory.failWrites = true;
        QVERIFY_THROWS_EXCEPTION(StorageError, memory.setStringList("k", {}));
    }

    void unwritableSettingsFail() {
        // A settings file under a regular file cannot be written by anyone,
        // whatever rights the tests run with.
        QTemporaryDir dir;
        const QString blocker = dir.filePath("not-a-folder");
        // The temporary QFile closes at the end of the statement and leaves a regular file where
        // the store's path needs a folder.
        QVERIFY(QFile(blocker).open(QIODevice::WriteOnly));
        SettingsPreferenceStore store(blocker + "/prefs.ini");
        QVERIFY_THROWS_EXCEPTION(StorageError, store.setString("k", "v"));
    }

    void memoryStoreFailsOnDemand() {
        MemoryPreferenceStore store;
        store.setString("k", "v");
        store.failReads = true;
        QVERIFY_THROWS_EXCEPTION(StorageError, store.getString("k"));
        store.failReads = false;
        store.failWrites = true;
        QVERIFY_THROWS_EXCEPTION(StorageError, store.setString("k", "w"));
        // The refused write must leave the old value, which can be read again since failReads is
        // off.
        QCOMPARE(store.getString("k"), u"v");
    }
};

QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "tst_preference_store.moc"
