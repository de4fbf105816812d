#include "settings/app_config.h"

#include <QJsonDocument>
#include <QTest>

namespace {

QJsonObject object(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    }
    return document.object();
}

// The record as it would be stored, parsed back, to read a member by its key.
QJsonObject storedForm(const AppConfig& config) {
    return object(config.toJson().toJson());
}

AppConfig withPrinter(PrinterType type, std::optional<QString> mac, std::optional<QString> ip,
                      QString server) {
    AppConfig::Fields fields;
    fields.server = std::move(server);
    fields.printerType = type;
    fields.bluetoothPrinterMac = std::move(mac);
    fields.printerIp = std::move(ip);
    return AppConfig(std::move(fields));
}

QList<ApiConfiguration> twoServers() {
    return {ApiConfiguration(u"api_1"_qs, u"Sala"_qs, u"a.com"_qs, true),
            ApiConfiguration(u"api_2"_qs, u"Bar"_qs, u"b.com/pos"_qs, false)};
}

template <typename E>
QStringList namesOf() {
    QStringList names;
    for (const E value : enumValues<E>()) {
        names << valueName(value);
    }
    return names;
}

}  // namespace

class TestAppConfig : public QObject {
    Q_OBJECT

  private slots:
    void enumerationsKeepTheirStoredNames() {
        QCOMPARE(namesOf<PosTerminal>(), (QStringList{"mesaZero", "restaurante", "restaurante2",
                                                      "balcao", "varejo", "stock", "vendedor"}));
        QCOMPARE(namesOf<PrinterType>(), (QStringList{"bluetooth", "ip"}));
        QCOMPARE(namesOf<PrinterPaperSize>(), (QStringList{"mm58", "mm80"}));
        QCOMPARE(namesOf<AiMode>(), (QStringList{"disabled", "devuz"}));
        QCOMPARE(namesOf<AiModelProfile>(), (QStringList{"rapido", "medio", "lento"}));
        QCOMPARE(namesOf<AiResource>(), (QStringList{"openai", "googleSpeech", "dider"}));
        QCOMPARE(namesOf<VoiceInputMode>(), (QStringList{"button", "conversation"}));
        QCOMPARE(namesOf<ResponseMode>(), (QStringList{"voiceAndText", "textOnly"}));
        QCOMPARE(namesOf<TestCountry>(), (QStringList{"automatic", "portugal", "brazil"}));
        QCOMPARE(namesOf<BiometricLoginMode>(), (QStringList{"automatic", "button"}));
        QCOMPARE(enumFromName<PosTerminal>(u"restaurante2"), PosTerminal::restaurante2);
    }

    void readsTheServerList_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expectedEntries");  // id|description|server|https
        QTest::addColumn<QString>("expectedActive");

        QTest::newRow("legacy https server with service path")
            << QByteArray("{\"server\":\"https://host.com/service.asmx\"}")
            << QStringList{"api_1|POS|host.com|1"} << "api_1";
        QTest::newRow("legacy http apiUrl with path")
            << QByteArray("{\"apiUrl\":\"http://host.com/app/\"}")
            << QStringList{"api_1|POS|host.com/app|0"} << "api_1";
        QTest::newRow("legacy bare host with the switch off")
            << QByteArray(R"({"server":"host.com","useHttps":false})")
            << QStringList{"api_1|POS|host.com|0"} << "api_1";
        QTest::newRow("nothing stored: default host")
            << QByteArray("{}") << QStringList{"api_1|POS|pos.example.com|1"} << "api_1";
        QTest::newRow("list not an array: legacy rule")
            << QByteArray(R"({"apiConfigurations":"a.com","server":"legacy.com"})")
            << QStringList{"api_1|POS|legacy.com|1"} << "api_1";
        QTest::newRow("list without objects: legacy rule")
            << QByteArray(R"({"apiConfigurations":[1,"x",null],"apiUrl":"legacy.com"})")
            << QStringList{"api_1|POS|legacy.com|1"} << "api_1";
        QTest::newRow("elements that are no objects are skipped")
            << QByteArray(R"({"apiConfigurations":[1,{"id":"api_2","server":"b.com"},[]],)"
                          R"("server":"legacy.com"})")
            << QStringList{"api_2|POS|b.com|1"} << "api_2";
        QTest::newRow("two entries without id, active api_1 is the first")
            << QByteArray(R"({"apiConfigurations":[{"server":"a.com"},{"server":"b.com"}],)"
                          R"("activeApiId":"api_1"})")
            << QStringList{"api_1|POS|a.com|1", "api_1|POS|b.com|1"} << "api_1";
        QTest::newRow("active id matches exactly")
            << QByteArray(R"({"apiConfigurations":[{"id":"api_1","server":"a.com"},)"
                          R"({"id":"api_2","server":"b.com","useHttps":false}],)"
                          R"("activeApiId":"api_2"})")
            << QStringList{"api_1|POS|a.com|1", "api_2|POS|b.com|0"} << "api_2";
        QTest::newRow("active id with a leading blank matches none")
            << QByteArray(R"({"apiConfigurations":[{"id":"api_1","server":"a.com"},)"
                          R"({"id":"api_2","server":"b.com"}],"activeApiId":" api_2"})")
            << QStringList{"api_1|POS|a.com|1", "api_2|POS|b.com|1"} << "api_1";
        QTest::newRow("active id as a number")
            << QByteArray(R"({"apiConfigurations":[{"id":"1","server":"a.com"},)"
                          R"({"id":"2","server":"b.com"}],"activeApiId":2})")
            << QStringList{"1|POS|a.com|1", "2|POS|b.com|1"} << "2";
    }

    void readsTheServerList() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expectedEntries);
        QFETCH(QString, expectedActive);
        const AppConfig config = AppConfig::fromJson(object(json));
        QStringList entries;
        for (const ApiConfiguration& entry : config.apiConfigurations()) {
            entries << QStringList{entry.id(), entry.description(), entry.server(),
                                   entry.useHttps() ? u"1"_qs : u"0"_qs}
                           .join(u'|');
        }
        QCOMPARE(entries, expectedEntries);
        QCOMPARE(config.activeApiId(), expectedActive);
        // The top-level server fields are the active entry's.
        QCOMPARE(config.server(), config.activeApi().server());
        QCOMPARE(config.useHttps(), config.activeApi().useHttps());
    }

    void readsEnumerationsByName_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");  // JSON text; empty: key absent
        QTest::addColumn<QString>("expected");

        QTest::newRow("terminal exact") << "terminal" << QByteArray(R"("stock")") << "stock";
        QTest::newRow("terminal in other case")
            << "terminal" << QByteArray(R"("Stock")") << "restaurante";
        QTest::newRow("terminal with blanks")
            << "terminal" << QByteArray(R"(" balcao")") << "restaurante";
        QTest::newRow("terminal as a number") << "terminal" << QByteArray("1") << "restaurante";
        QTest::newRow("terminal null") << "terminal" << QByteArray("null") << "restaurante";
        QTest::newRow("terminal absent") << "terminal" << QByteArray() << "restaurante";
        QTest::newRow("terminal last value")
            << "terminal" << QByteArray(R"("vendedor")") << "vendedor";
        QTest::newRow("printer type") << "printerType" << QByteArray(R"("ip")") << "ip";
        QTest::newRow("printer type in capitals")
            << "printerType" << QByteArray(R"("IP")") << "bluetooth";
        QTest::newRow("paper") << "printerPaperSize" << QByteArray(R"("mm80")") << "mm80";
        QTest::newRow("paper as number") << "printerPaperSize" << QByteArray("80") << "mm58";
        QTest::newRow("demo country") << "testCountry" << QByteArray(R"("brazil")") << "brazil";
        QTest::newRow("biometric mode")
            << "biometricLoginMode" << QByteArray(R"("automatic")") << "automatic";
        QTest::newRow("biometric mode as bool")
            << "biometricLoginMode" << QByteArray("true") << "button";
        QTest::newRow("ai mode") << "aiMode" << QByteArray(R"("disabled")") << "disabled";
        QTest::newRow("model profile") << "aiModelProfile" << QByteArray(R"("lento")") << "lento";
        QTest::newRow("input mode")
            << "inputMode" << QByteArray(R"("conversation")") << "conversation";
        QTest::newRow("response mode")
            << "responseMode" << QByteArray(R"("textOnly")") << "textOnly";
        QTest::newRow("response mode as object")
            << "responseMode" << QByteArray("{}") << "voiceAndText";
        QTest::newRow("resource in capitals between blanks")
            << "aiResource" << QByteArray(R"("  GOOGLESPEECH ")") << "googleSpeech";
        QTest::newRow("resource in other case")
            << "aiResource" << QByteArray(R"("OpenAI")") << "openai";
        QTest::newRow("resource unknown")
            << "aiResource" << QByteArray(R"("whisper")") << "googleSpeech";
        QTest::newRow("language missing") << "speechLocale" << QByteArray() << "pt-PT";
        QTest::newRow("language with underscore")
            << "speechLocale" << QByteArray(R"("pt_br")") << "pt-BR";
        QTest::newRow("language unknown") << "speechLocale" << QByteArray(R"("xx")") << "pt-PT";
        QTest::newRow("language as number") << "speechLocale" << QByteArray("7") << "pt-PT";
    }

    void readsEnumerationsByName() {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        const QByteArray json =
            value.isEmpty() ? QByteArray("{}") : "{\"" + key.toUtf8() + "\":" + value + "}";
        QCOMPARE(storedForm(AppConfig::fromJson(object(json))).value(key).toString(), expected);
    }

    void readsSwitchesOnlyFromBooleans() {
        const AppConfig fromStrings =
            AppConfig::fromJson(object(R"({"showUpdates":"false","allowBiometricLogin":0})"));
        QVERIFY(fromStrings.showUpdates());
        QVERIFY(fromStrings.allowBiometricLogin());
        const AppConfig fromBooleans =
            AppConfig::fromJson(object(R"({"showUpdates":false,"allowBiometricLogin":false})"));
        QVERIFY(!fromBooleans.showUpdates());
        QVERIFY(!fromBooleans.allowBiometricLogin());
    }

    void readsTexts() {
        const AppConfig config = AppConfig::fromJson(object(
            R"({"bluetoothPrinterName":" BT Printer ","bluetoothPrinterMac":12,"printerIp":null,)"
            R"("ttsVoiceName":"  Joana  ","ttsVoiceLocale":"   "})"));
        QCOMPARE(config.bluetoothPrinterName(), u" BT Printer "_qs);  // printer texts untrimmed
        QCOMPARE(config.bluetoothPrinterMac(), u"12"_qs);
        QCOMPARE(config.printerIp(), std::nullopt);
        QCOMPARE(config.ttsVoiceName(), u"Joana"_qs);
        QCOMPARE(config.ttsVoiceLocale(), std::nullopt);
        QCOMPARE(AppConfig::fromJson({}).bluetoothPrinterName(), std::nullopt);
        QCOMPARE(AppConfig::fromJson(object(R"({"ttsVoiceLocale":5})")).ttsVoiceLocale(), u"5"_qs);
    }

    void writesEveryMemberInOrder() {
        AppConfig::Fields fields;
        fields.server = u"b.com/pos"_qs;
        fields.useHttps = false;
        fields.showUpdates = false;
        fields.biometricLoginMode = BiometricLoginMode::automatic;
        fields.testCountry = TestCountry::portugal;
        fields.apiConfigurations = {
            ApiConfiguration(u"api_1"_qs, u"Sala"_qs, u"https://a.com/service.asmx"_qs, true),
            ApiConfiguration(u"api_2"_qs, u"Bar"_qs, u"b.com/pos"_qs, false)};
        fields.activeApiId = u"api_2"_qs;
        fields.printerType = PrinterType::ip;
        fields.printerPaperSize = PrinterPaperSize::mm80;
        fields.bluetoothPrinterName = u"Impressora\tBar"_qs;
        fields.printerIp = u"10.0.0.5"_qs;
        fields.terminal = PosTerminal::balcao;
        fields.speechLocale = u"pt_br"_qs;
        fields.ttsVoiceName = u"Joana"_qs;
        const QByteArray expected =
            "{\"apiUrl\":\"http://b.com/pos/service.asmx\",\"server\":\"b.com/"
            "pos\",\"useHttps\":false,"
            R"("showUpdates":false,"allowBiometricLogin":true,"biometricLoginMode":"automatic",)"
            R"("testCountry":"portugal","apiConfigurations":[)"
            R"({"id":"api_1","description":"Sala","server":"a.com","useHttps":true},)"
            R"({"id":"api_2","description":"Bar","server":"b.com/pos","useHttps":false}],)"
            R"("activeApiId":"api_2","printerType":"ip","printerPaperSize":"mm80",)"
            R"("bluetoothPrinterName":"Impressora\tBar","bluetoothPrinterMac":null,)"
            R"("printerIp":"10.0.0.5","terminal":"balcao","aiMode":"devuz",)"
            R"("aiModelProfile":"rapido","speechLocale":"pt-BR","aiResource":"googleSpeech",)"
            R"("inputMode":"button","responseMode":"voiceAndText","ttsVoiceName":"Joana",)"
            R"("ttsVoiceLocale":null})";
        QCOMPARE(AppConfig(fields).toJson().toJson(), expected);
        QCOMPARE(AppConfig(fields).toJson().size(), 23);
    }

    void readingTheStoredFormGivesTheSameRecord() {
        const AppConfig read = AppConfig::fromJson(
            object(R"({"apiConfigurations":[{"id":"api_1","description":"Sala muito comprida",)"
                   "\"server\":\"https://a.com/pos/\"},{\"id\":\"api_2\",\"server\":\"b.com:8080\","
                   R"("useHttps":false}],"activeApiId":"api_2","printerType":"ip",)"
                   R"("printerIp":" 10.0.0.5 ","terminal":"stock","speechLocale":"en-uk",)"
                   R"("aiResource":"OPENAI","ttsVoiceName":" Joana ","showUpdates":false})"));
        const AppConfig again = AppConfig::fromJson(storedForm(read));
        QCOMPARE(again, read);
        QCOMPARE(again.toJson().toJson(), read.toJson().toJson());
        QCOMPARE(again.speechLocale(), u"en-GB");
        QCOMPARE(again.apiConfigurations().first().description(), u"Sala muito comp");
    }

    void isComplete_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("mac");  // "<none>": absent
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("expected");

        const int bluetooth = int(PrinterType::bluetooth);
        const int ip = int(PrinterType::ip);
        QTest::newRow("bluetooth with address") << bluetooth << "00:11:22"
                                                << "<none>"
                                                << "a.com" << true;
        QTest::newRow("bluetooth blank, ip set") << bluetooth << "  "
                                                 << "10.0.0.5"
                                                 << "a.com" << false;
        QTest::newRow("bluetooth absent, ip set") << bluetooth << "<none>"
                                                  << "10.0.0.5"
                                                  << "a.com" << false;
        QTest::newRow("ip with address in blanks") << ip << "<none>"
                                                   << " 10.0.0.5 "
                                                   << "a.com" << true;
        QTest::newRow("ip blank, bluetooth set") << ip << "00:11:22"
                                                 << ""
                                                 << "a.com" << false;
        QTest::newRow("ip absent, bluetooth set") << ip << "00:11:22"
                                                  << "<none>"
                                                  << "a.com" << false;
        QTest::newRow("no server") << bluetooth << "00:11:22"
                                   << "<none>"
                                   << "" << false;
        QTest::newRow("server of slashes only") << bluetooth << "00:11:22"
                                                << "<none>"
                                                << " // " << false;
        QTest::newRow("server of a scheme only") << ip << "<none>"
                                                 << "10.0.0.5"
                                                 << "https://" << false;
    }

    void isComplete() {
        QFETCH(int, type);
        QFETCH(QString, mac);
        QFETCH(QString, ip);
        QFETCH(QString, server);
        const auto text = [](const QString& value) {
            return value == u"<none>" ? std::nullopt : std::optional<QString>(value);
        };
        QTEST(withPrinter(PrinterType(type), text(mac), text(ip), server).isComplete(), "expected");
    }

    void normalizedListDropsEntriesWithoutServer() {
        AppConfig::Fields fields;
        fields.server = u"own.com"_qs;
        fields.apiConfigurations = {ApiConfiguration(u"api_1"_qs, u"Vazio"_qs, u" / "_qs, true),
                                    ApiConfiguration(u" "_qs, u" Bar "_qs, u"b.com/"_qs, false)};
        QCOMPARE(AppConfig(fields).normalizedApiConfigurations(),
                 QList{ApiConfiguration(u"api_1"_qs, u"Bar"_qs, u"b.com"_qs, false)});

        fields.apiConfigurations = {ApiConfiguration(u"api_5"_qs, u"Vazio"_qs, u""_qs, true)};
        fields.useHttps = false;
        QCOMPARE(AppConfig(fields).normalizedApiConfigurations(),
                 QList{ApiConfiguration(u"api_1"_qs, u"POS"_qs, u"own.com"_qs, false)});
    }

    void activeApiMatchesTheTrimmedId() {
        AppConfig::Fields fields;
        fields.apiConfigurations = twoServers();
        fields.activeApiId = u" api_2 "_qs;
        QCOMPARE(AppConfig(fields).activeApi().id(), u"api_2");
        QCOMPARE(AppConfig(fields).apiUrl(), u"http://b.com/pos/service.asmx");
        fields.activeApiId = u"api_9"_qs;
        QCOMPARE(AppConfig(fields).activeApi().id(), u"api_1");
    }

    void useApiMakesTheEntryActive() {
        AppConfig::Fields fields;
        fields.apiConfigurations = twoServers();
        fields.apiConfigurations.append(ApiConfiguration(u"api_3"_qs, u""_qs, u""_qs, true));
        fields.activeApiId = u"api_1"_qs;
        fields.server = u"a.com"_qs;
        fields.terminal = PosTerminal::vendedor;
        const AppConfig config(fields);

        const AppConfig switched = config.useApi(u"api_2"_qs);
        QCOMPARE(switched.activeApiId(), u"api_2");
        QCOMPARE(switched.server(), u"b.com/pos");
        QCOMPARE(switched.useHttps(), false);
        QCOMPARE(switched.apiConfigurations(), twoServers());  // the normalised list
        QCOMPARE(switched.terminal(), PosTerminal::vendedor);

        const AppConfig unknown = config.useApi(u" api_2"_qs);
        QCOMPARE(unknown.activeApiId(), u"api_1");
        QCOMPARE(unknown.server(), u"a.com");
    }

    void copyWithNormalisesTheLanguage() {
        AppConfig::Fields fields;
        fields.speechLocale = u"pt_br"_qs;
        fields.aiMode = AiMode::disabled;
        const AppConfig copy = AppConfig(fields).copyWith({.server = u"c.com"_qs});
        QCOMPARE(copy.speechLocale(), u"pt-BR");
        QCOMPARE(copy.server(), u"c.com");
        QCOMPARE(copy.aiMode(), AiMode::disabled);
        QCOMPARE(AppConfig(fields).normalizedConfiguredLocale(), u"pt-BR");
        QCOMPARE(AppConfig(fields).speechLocale(), u"pt_br");  // the constructor stores as given
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
