/*
 * Checks where CredentialStore keeps the sign-in pair: the user name in the preferences and the
 * password in the secure store, each under a key that ends in the SHA-256 of the active server's
 * address. ConfigService writes the configuration into the same preferences, and that is how a
 * test moves the credential store to another scope. The legacy tests plant entries under the older
 * keys without a scope and check that a read moves or removes them. The last tests make one store
 * fail at a time, which shows that reads swallow errors and writes pass them on.
 */
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "settings/build_settings.h"
#include "settings/config_service.h"
#include "settings/credential_store.h"

#include "support/task_outcome.h"

#include <QCoroTask>
#include <QTest>

namespace {

// SHA-256 of "https://pos.example.com/service.asmx", the maker's endpoint by default.
const QString kDefaultScope =
    u"d834cabc52a1eb3f4c11da019a8defd223eca6d0be20e2545c0fd6fb39855ef3"_qs;
// SHA-256 of "https://shop.example.org/pos/service.asmx".
const QString kShopScope = u"f9a71114d7320deeeb52dfb551c5aace3c7850e8cc1c05c987fbfd94d15f2558"_qs;
// SHA-256 of "null": the scope of an address the normaliser rejects.
const QString kNullScope = u"74234e98afe7498fb5daf1f36ac2d78acc339464f950703b8c019892f982b90b"_qs;

// Leaves every other field at its default, so just the server list and the active id decide the
// scope.
AppConfig configFor(QList<ApiConfiguration> servers, QString activeId) {
    AppConfig::Fields fields;
    fields.apiConfigurations = std::move(servers);
    fields.activeApiId = std::move(activeId);
    return AppConfig(std::move(fields));
}

}  // namespace

class TestCredentialStore : public QObject {
    Q_OBJECT

  private slots:
    // BuildSettings is one object for the whole process, so it is reset before the host is set.
    // That host gives the address behind kDefaultScope, and a different one here would break the
    // test that relies on that digest.
    void init() {
        BuildSettings::instance() = BuildSettings{};
        BuildSettings::instance().defaultServiceHost = u"pos.example.com"_qs;
        m_preferences = std::make_shared<MemoryPreferenceStore>();
        m_secrets = std::make_shared<MemorySecureStore>();
        m_store = std::make_unique<CredentialStore>(m_preferences, m_secrets);
    }

    void cleanup() { BuildSettings::instance() = BuildSettings{}; }

    // A single readUsername moves both halves, not just the one asked for. The old entries must be
    // gone afterwards, so that they cannot be taken over again into the scope of another server.
    void legacyPairMovesIntoTheScope() {
        useShopServer();
        m_secrets->values().insert(u"pos.auth.password.v1"_qs, u"segredo"_qs);
        m_preferences->setString(u"username"_qs, u"maria"_qs);

        QCOMPARE(POS_AWAIT(m_store->readUsername()), u"maria");
        QCOMPARE(m_secrets->values().value(u"pos.auth.password."_qs + kShopScope), u"segredo");
        QCOMPARE(m_preferences->getString(u"pos.auth.username."_qs + kShopScope), u"maria"_qs);
        QVERIFY(!m_secrets->values().contains(u"pos.auth.password.v1"_qs));
        QVERIFY(!m_preferences->contains(u"username"_qs));
        QVERIFY(!m_preferences->contains(u"password"_qs));
        QCOMPARE(POS_AWAIT(m_store->readPassword()), u"segredo");
    }

    // The older password may also lie in the preferences as plain text. It must end up in the
    // secure store and leave the preferences, even when no user name goes with it.
    void legacyPlainPasswordMovesIntoTheSecureStore() {
        useShopServer();
        m_preferences->setString(u"password"_qs, u"segredo"_qs);

        QCOMPARE(POS_AWAIT(m_store->readPassword()), u"segredo");
        QCOMPARE(m_secrets->values().value(u"pos.auth.password."_qs + kShopScope), u"segredo");
        QCOMPARE(m_preferences->getString(u"pos.auth.username."_qs + kShopScope), u""_qs);
        QVERIFY(!m_preferences->contains(u"password"_qs));
        QCOMPARE(POS_AWAIT(m_store->readUsername()), u"");
    }

    // The legacy entries are planted after the write, so it is the reads that clear them. All
    // three old keys hold values different from the new pair, which would show if the migration
    // overwrote the scoped one.
    void storedPairWinsOverTheLegacyOne() {
        useShopServer();
        POS_AWAIT(m_store->writeCredentials(u"joao"_qs, u"novo"_qs));
        m_secrets->values().insert(u"pos.auth.password.v1"_qs, u"antigo"_qs);
        m_preferences->setString(u"password"_qs, u"antigo2"_qs);
        m_preferences->setString(u"username"_qs, u"maria"_qs);

        QCOMPARE(POS_AWAIT(m_store->readUsername()), u"joao");
        QCOMPARE(POS_AWAIT(m_store->readPassword()), u"novo");
        QVERIFY(!m_secrets->values().contains(u"pos.auth.password.v1"_qs));
        QVERIFY(!m_preferences->contains(u"password"_qs));
        QVERIFY(!m_preferences->contains(u"username"_qs));
    }

    // A legacy user name is carried over only with a password: alone it is deleted, and no scoped
    // entry is made from it.
    void legacyUserWithoutPasswordIsDropped() {
        useShopServer();
        m_preferences->setString(u"username"_qs, u"maria"_qs);
        QCOMPARE(POS_AWAIT(m_store->readUsername()), u"");
        QVERIFY(!m_preferences->contains(u"username"_qs));
        QVERIFY(!m_preferences->contains(u"pos.auth.username."_qs + kShopScope));
    }

    // The same CredentialStore object is used throughout. It must follow selectApi on its next
    // call, so the scope cannot be worked out once and kept. Going back to api_1 finds the first
    // pair untouched by the write for api_2.
    void eachServerKeepsItsOwnPair() {
        ConfigService config(m_preferences);
        POS_AWAIT(config.save(
            configFor({ApiConfiguration(u"api_1"_qs, u"A"_qs, u"a.example.org"_qs, true),
                       ApiConfiguration(u"api_2"_qs, u"B"_qs, u"b.example.org"_qs, true)},
                      u"api_1"_qs)));
        POS_AWAIT(m_store->writeCredentials(u"ana"_qs, u"pa"_qs));
        POS_AWAIT(config.selectApi(u"api_2"_qs));
        QCOMPARE(POS_AWAIT(m_store->readUsername()), u"");
        POS_AWAIT(m_store->writeCredentials(u"bruno"_qs, u"pb"_qs));
        QCOMPARE(POS_AWAIT(m_store->readUsername()), u"bruno");
        QCOMPARE(POS_AWAIT(m_store->readPassword()), u"pb");
        POS_AWAIT(config.selectApi(u"api_1"_qs));
        QCOMPARE(POS_AWAIT(m_store->readUsername()), u"ana");
        QCOMPARE(POS_AWAIT(m_store->readPassword()), u"pa");
    }

    // No configuration is saved here, so the address comes from the default host set in init.
    void withoutConfigurationTheScopeIsTheMakersEndpoint() {
        POS_AWAIT(m_store->writeCredentials(u"ana"_qs, u"pa"_qs));
        QCOMPARE(m_preferences->getString(u"pos.auth.username."_qs + kDefaultScope), u"ana"_qs);
        QCOMPARE(m_secrets->values().value(u"pos.auth.password."_qs + kDefaultScope), u"pa");
    }

    // The HTTPS flag is off here, yet the key is the digest of the https address, so switching the
    // flag keeps the stored pair. The path also lacks the final slash that useShopServer gives it,
    // and both forms reach the same scope.
    void httpAndHttpsShareTheScope() {
        POS_AWAIT(ConfigService(m_preferences)
                      .save(configFor({ApiConfiguration(u"api_1"_qs, u"A"_qs,
                                                        u"shop.example.org/pos"_qs, false)},
                                      u"api_1"_qs)));
        POS_AWAIT(m_store->writeCredentials(u"ana"_qs, u"pa"_qs));
        QVERIFY(m_preferences->contains(u"pos.auth.username."_qs + kShopScope));
    }

    // The user part before the @ makes the address unacceptable. The write still succeeds, under a
    // digest shared by all rejected addresses.
    void rejectedAddressDigestsNull() {
        POS_AWAIT(ConfigService(m_preferences)
                      .save(configFor({ApiConfiguration(u"api_1"_qs, u"A"_qs,
                                                        u"user@shop.example.org"_qs, true)},
                                      u"api_1"_qs)));
        POS_AWAIT(m_store->writeCredentials(u"ana"_qs, u"pa"_qs));
        QVERIFY(m_preferences->contains(u"pos.auth.username."_qs + kNullScope));
    }

    void failingReadsGiveEmptyText() {
        useShopServer();
        POS_AWAIT(m_store->writeCredentials(u"ana"_qs, u"pa"_qs));
        m_secrets->failReads = true;
        QCOMPARE(POS_AWAIT(m_store->readUsername()), u"");  // the migration fails
        QCOMPARE(POS_AWAIT(m_store->readPassword()), u"");
        m_secrets->failReads = false;
        // The configuration is read from the preferences too, so without them the scope is unknown
        // and even the password, whose own store works again, cannot be found.
        m_preferences->failReads = true;
        QCOMPARE(POS_AWAIT(m_store->readUsername()), u"");
        QCOMPARE(POS_AWAIT(m_store->readPassword()), u"");
    }

    // The two halves show the order of the writes: password first, user name second. If the secure
    // store fails, no user name is left behind; if the preferences fail, the password is already
    // stored and stays.
    void failingWritesReachTheCaller() {
        useShopServer();
        m_secrets->failWrites = true;
        QVERIFY(taskThrows<SecureStoreError>(m_store->writeCredentials(u"a"_qs, u"p"_qs)));
        QVERIFY(!m_preferences->contains(u"pos.auth.username."_qs + kShopScope));

        m_secrets->failWrites = false;
        m_preferences->failWrites = true;
        QVERIFY(taskThrows<StorageError>(m_store->writeCredentials(u"a"_qs, u"p"_qs)));
        QCOMPARE(m_secrets->values().value(u"pos.auth.password."_qs + kShopScope), u"p");
        QVERIFY(!m_preferences->contains(u"pos.auth.username."_qs + kShopScope));
    }

  private:
    // Gives the address whose digest is kShopScope. It must run before the credentials are read or
    // written, since they would otherwise go under the default scope.
    void useShopServer() {
        POS_AWAIT(ConfigService(m_preferences)
                      .save(configFor({ApiConfiguration(u"api_1"_qs, u"Loja"_qs,
                                                        u"shop.example.org/pos/"_qs, true)},
                                      u"api_1"_qs)));
    }

    std::shared_ptr<MemoryPreferenceStore> m_preferences;
    std::shared_ptr<MemorySecureStore> m_secrets;
    std::unique_ptr<CredentialStore> m_store;
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"
