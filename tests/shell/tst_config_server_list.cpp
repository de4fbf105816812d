/*
 * Drives ServerListModel through text tables: a row's saved list is parsed into entries, loaded
 * and changed by a script of edits, and the outcome is turned back into text for comparison. Those
 * rows check two views of one model, the merged list and the raw text still standing in the
 * fields. Further tests cover the default entry, the address preview, the field checks and the
 * labels. They share the process-wide BuildSettings host, which has to be set before a model needs
 * a default.
 */
#include "settings/build_settings.h"
#include "shell/server_list_model.h"

#include <QTest>

namespace {

// "api_1|POS|host|1;api_2|Loja|other|0": identifier, name, server, HTTPS.
QList<ApiConfiguration> entriesOf(const QString& text) {
    // QStringList::value() gives an empty string past the end, so a short item yields empty fields
    // instead of an index error. HTTPS is on only for exactly "1".
    QList<ApiConfiguration> entries;
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u'|');
        entries.append({parts.value(0), parts.value(1), parts.value(2), parts.value(3) == u"1"});
    }
    return entries;
}

// Writes the form that entriesOf() reads, so one comparison covers the order, number and content
// of the entries.
QString textOf(const QList<ApiConfiguration>& entries) {
    QStringList items;
    for (const ApiConfiguration& entry : entries) {
        // The multi-argument arg() fills the four places in one pass, so a "%1" inside a name
        // would stay as it is.
        items << QStringLiteral("%1|%2|%3|%4")
                     .arg(entry.id(), entry.description(), entry.server(),
                          entry.useHttps() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return items.join(u';');
}

// One edit per item: "name=..", "server=..", "select=id", "add", "delete".
void applyEdits(ServerListModel& model, const QString& edits) {
    for (const QString& edit : edits.split(u';', Qt::SkipEmptyParts)) {
        const QString op = edit.section(u'=', 0, 0);
        // Takes what follows the first "=", so a value may itself hold "=" and keeps its spaces. A
        // ";" would end the edit.
        const QString arg = edit.section(u'=', 1);
        if (op == u"name") {
            model.setName(arg);
        } else if (op == u"server") {
            model.setServer(arg);
        } else if (op == u"select") {
            model.selectApi(arg);
        } else if (op == u"add") {
            model.addApi();
        } else if (op == u"delete") {
            model.deleteApi(model.activeId().value_or(QString()));
        } else {
            // QFAIL leaves this helper alone: the caller still runs its comparisons, with the
            // failure already recorded.
            QFAIL(qPrintable(QStringLiteral("unknown edit ") + edit));
        }
    }
}

}  // namespace

class TestConfigServerList : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { BuildSettings::instance().defaultServiceHost = "default.example"; }
    // The settings are one object for the process, so the changed host is put back after the last
    // test.
    void cleanupTestCase() { BuildSettings::instance() = BuildSettings{}; }

    void edits_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<QString>("fields");  // active id | name field | server field

        // The two entries differ in their HTTPS flag, so a row shows whether an entry's flag was
        // changed.
        const QString two = QStringLiteral("api_1|Loja|loja.example|1;api_2|Bar|bar.example|0");
        // No edit is made, yet api_2 goes from 0 to 1: merging writes the active entry with HTTPS
        // on.
        QTest::newRow("loaded fields show the active entry")
            << two << "api_2"
            << ""
            << "api_1|Loja|loja.example|1;api_2|Bar|bar.example|1"
            << "api_2|Bar|bar.example";
        QTest::newRow("an unknown active id falls back to the first")
            << two << "api_9"
            << ""
            << "api_1|Loja|loja.example|1;api_2|Bar|bar.example|0"
            << "api_1|Loja|loja.example";
        QTest::newRow("entries never made active keep their HTTPS flag")
            << two << "api_1"
            << "name=Nova"
            << "api_1|Nova|loja.example|1;api_2|Bar|bar.example|0"
            << "api_1|Nova|loja.example";
        // Each select puts the fields back into the entry being left before it shows the next.
        // api_2 turns from 0 to 1 just by having been active.
        QTest::newRow("switching away and back keeps the edits")
            << two << "api_1"
            << "name=Nova;server=nova.example;select=api_2;select=api_1"
            << "api_1|Nova|nova.example|1;api_2|Bar|bar.example|1"
            << "api_1|Nova|nova.example";
        // The fields keep the typed text, spaces included, while the merged entry is normalised:
        // scheme and service path go in any case, port 8443 and the folder /pos stay.
        QTest::newRow("a blank name counts as POS, the server is bare")
            << two << "api_1"
            << "name=   ;server= HTTPS://Loja.example:8443/pos/Service.ASMX "
            << "api_1|POS|Loja.example:8443/pos|1;api_2|Bar|bar.example|0"
            << "api_1|   | HTTPS://Loja.example:8443/pos/Service.ASMX ";
        QTest::newRow("adding after api_1 and api_2 gives api_3")
            << two << "api_1"
            << "add"
            << "api_1|Loja|loja.example|1;api_2|Bar|bar.example|0;api_3|API 3|default.example|1"
            << "api_3|API 3|default.example";
        // Two entries would suggest number 3, but api_3 is taken, so the new one is api_4. The gap
        // at 2 is not filled.
        QTest::newRow("adding skips a number in use")
            << "api_1|A|a.example|1;api_3|C|c.example|1"
            << "api_1"
            << "add"
            << "api_1|A|a.example|1;api_3|C|c.example|1;api_4|API 4|default.example|1"
            << "api_4|API 4|default.example";
        // The first add must store the edited server in api_1 before the fields show api_2; the
        // second then leaves api_2 with its defaults.
        QTest::newRow("adding keeps the edits of the entry that was active")
            << "api_1|A|a.example|1"
            << "api_1"
            << "server=edited.example;add;add"
            << "api_1|A|edited.example|1;api_2|API 2|default.example|1;api_3|API "
               "3|default.example|1"
            << "api_3|API 3|default.example";
        // api_2 comes out with 1 instead of 0 because it is now the active entry.
        QTest::newRow("deleting the active entry makes the first one left active")
            << "api_1|A|a.example|1;api_2|B|b.example|0;api_3|C|c.example|1"
            << "api_1"
            << "delete"
            << "api_2|B|b.example|1;api_3|C|c.example|1"
            << "api_2|B|b.example";
        QTest::newRow("deleting keeps the edits of the others")
            << two << "api_1"
            << "select=api_2;name=Esplanada;select=api_1;delete"
            << "api_2|Esplanada|bar.example|1"
            << "api_2|Esplanada|bar.example";
        // The delete is refused but the earlier edit stays: the name is B and the flag turns from
        // 0 to 1.
        QTest::newRow("a single entry is never deleted") << "api_1|A|a.example|0"
                                                         << "api_1"
                                                         << "name=B;delete"
                                                         << "api_1|B|a.example|1"
                                                         << "api_1|B|a.example";
        // Both entries answer to api_1. The one shown in the fields, A, survives and B goes, so
        // the identifier is unique afterwards.
        QTest::newRow("deleting a duplicated identifier keeps the edited entry once")
            << "api_1|A|a.example|1;api_1|B|b.example|1"
            << "api_1"
            << "delete"
            << "api_1|A|a.example|1"
            << "api_1|A|a.example";
    }

    void edits() {
        QFETCH(QString, saved);
        QFETCH(QString, active);
        QFETCH(QString, edits);
        QFETCH(QString, merged);
        QFETCH(QString, fields);
        ServerListModel model;
        model.load(entriesOf(saved), active);
        applyEdits(model, edits);
        QCOMPARE(textOf(model.updatedApiConfigurations()), merged);
        // No row expects "none", so a model without an active id stops here, before the optional
        // is dereferenced below.
        QCOMPARE(QStringList({model.activeId().value_or(QStringLiteral("none")), model.name(),
                              model.server()})
                     .join(u'|'),
                 fields);
        // Looking up the active entry in the merged list must lead to the same identifier as the
        // model's own.
        QCOMPARE(model.activeEntry(model.updatedApiConfigurations()).id(), *model.activeId());
    }

    void withoutConfigurationOneDefaultEntry() {
        ServerListModel model;
        model.loadDefault();
        // Compares saved(), the list as loaded, not the list merged with the fields.
        QCOMPARE(textOf(model.saved()), u"api_1|POS|default.example|1");
        QCOMPARE(model.activeId(), u"api_1");
        QVERIFY(!model.hasSeveral());
        model.addApi();
        QVERIFY(model.hasSeveral());
    }

    void preview_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("preview");
        QTest::newRow("bare host") << "loja.example"
                                   << "https://loja.example/service.asmx";
        QTest::newRow("scheme and service path in any case") << "HTTPS://loja.example/SERVICE.asmx"
                                                             << "https://loja.example/service.asmx";
        // The port and folder are kept, and the closing slash does not double the one before
        // service.asmx.
        QTest::newRow("http typed is still previewed as https")
            << "http://loja.example:8080/pos/"
            << "https://loja.example:8080/pos/service.asmx";
        // Two spaces trim to nothing, which counts as no server typed.
        QTest::newRow("empty gives the default host") << "  "
                                                      << "https://default.example/service.asmx";
    }

    void preview() {
        QFETCH(QString, server);
        QFETCH(QString, preview);
        ServerListModel model;
        model.loadDefault();
        model.setServer(server);
        QCOMPARE(model.apiPreview(), preview);
    }

    // The expected errors are message keys; an empty column means the check passes.
    void checks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("serverError");
        QTest::newRow("fine") << "Loja"
                              << "loja.example"
                              << ""
                              << "";
        QTest::newRow("blank name, empty server") << "   "
                                                  << ""
                                                  << "descriptionRequired"
                                                  << "serverRequired";
        QTest::newRow("fifteen characters and a bare scheme") << "Esplanada norte"
                                                              << "https://"
                                                              << ""
                                                              << "serverRequired";
        QTest::newRow("sixteen characters and an ftp scheme") << "Esplanada nortes"
                                                              << "ftp://loja.example"
                                                              << "maxCharacters"
                                                              << "serverOnly";
        // The emoji takes two UTF-16 units, so the name has size 16 but 15 characters and passes.
        // Removing one scheme leaves a second, which is refused.
        QTest::newRow("fifteen with a character outside the BMP, scheme twice")
            << QString::fromUtf8("Caf\u00e9 \U0001F600 do largo") << "https://https://loja.example"
            << ""
            << "serverOnly";
        QTest::newRow("service path in capitals") << "POS"
                                                  << "HTTPS://loja.example/SERVICE.ASMX"
                                                  << ""
                                                  << "";
    }

    void checks() {
        QFETCH(QString, name);
        QFETCH(QString, server);
        QFETCH(QString, nameError);
        QFETCH(QString, serverError);
        // A check without an error returns an empty optional, which value_or() turns into the
        // empty text of the table.
        QCOMPARE(ServerListModel::validateDescription(name).value_or(QString()), nameError);
        QCOMPARE(ServerListModel::validateServer(server).value_or(QString()), serverError);
    }

    void labelsAndCounter() {
        // A blank name is replaced by a general label, and the server is shown without scheme or
        // closing slash.
        QCOMPARE(ServerListModel::entryLabel({"api_1", "  ", "https://loja.example/", true}),
                 u"Configuração · loja.example");
        QCOMPARE(ServerListModel::entryLabel({"api_1", " Bar ", "bar.example", true}),
                 u"Bar · bar.example");
        ServerListModel model;
        model.loadDefault();
        // One emoji and two letters count as 3, although the QString has size 4.
        model.setName(QString::fromUtf8("\U0001F600ab"));
        QCOMPARE(model.nameLength(), 3);
    }
};

QTEST_GUILESS_MAIN(TestConfigServerList)
#include "tst_config_server_list.moc"
