/*
 * Checks two parts of the session that need no store and no event loop: the rules that decide
 * which terminal a user may open, and the copying of the session record. The access rules are run
 * from tables, where each row holds the raw text of the level and the flags along with the
 * expected answer. The copy tests compare whole field sets, so a field changed by accident fails
 * them as well.
 */
#include "settings/global_data.h"
#include "settings/pos_access_policy.h"

#include <QTest>

// Lets the enum be the type of a test data column and be fetched back by QFETCH.
Q_DECLARE_METATYPE(PosTerminal)

class TestSessionRecords : public QObject {
    Q_OBJECT

  private slots:
    // Flags are trimmed and compared without regard to case, so " Sim " counts as on. The whole
    // word must match: "sims" is off although it begins with an accepted word, and so is any
    // number tried other than 1.
    void enabled_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("expected");
        for (const char* on : {"1", "true", "TRUE", " Sim ", "yes", "S"}) {
            QTest::newRow(on) << QString::fromLatin1(on) << true;
        }
        // These rows are read as UTF-8 because of the ã in não, which Latin-1 would turn into two
        // wrong characters.
        for (const char* off : {"", " ", "0", "não", "no", "n", "false", "sims", "2"}) {
            QTest::newRow(off) << QString::fromUtf8(off) << false;
        }
    }

    void enabled() {
        QFETCH(QString, flag);
        QTEST(PosAccessPolicy::enabled(flag), "expected");
    }

    // Three kinds of terminal follow different rules. For selling terminals, level 0 or the pos
    // flag is enough, even with a blank or unreadable level. For vendedor, level 0 passes without
    // a flag, level 2 needs the salesperson flag, and the pos flag does not help. For stock, level
    // 2 is the one level here that passes, and level 0 is refused.
    void allows_data() {
        QTest::addColumn<PosTerminal>("terminal");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("pos");
        QTest::addColumn<QString>("vendedor");
        QTest::addColumn<bool>("expected");

        const auto row = [](const char* name, PosTerminal terminal, const char* level,
                            const char* pos, const char* vendedor, bool expected) {
            QTest::newRow(name) << terminal << QString::fromUtf8(level) << QString::fromUtf8(pos)
                                << QString::fromUtf8(vendedor) << expected;
        };
        using enum PosTerminal;
        row("selling, level 3, pos Sim", restaurante, "3", "Sim", "", true);
        row("selling, level 3, pos não", restaurante, "3", "não", "", false);
        row("selling, blank level, pos 1", balcao, "", "1", "", true);
        row("selling, level abc, pos 1", varejo, "abc", "1", "", true);
        row("selling, blank level and flag", mesaZero, "", "", "", false);
        row("selling, level 0", restaurante2, "0", "", "", true);
        // Levels are trimmed before they are compared, so " 1 " is read as level 1.
        row("selling, level 1, salesperson", restaurante, " 1 ", "", "1", true);
        row("selling, level 2", restaurante, "2", "", "yes", false);
        row("vendedor, level 2, salesperson TRUE", vendedor, " 2 ", "", "TRUE", true);
        row("vendedor, level 2, salesperson 0", vendedor, "2", "", "0", false);
        row("vendedor, level 1, pos yes", vendedor, "1", "yes", "", false);
        row("vendedor, level 0", vendedor, "0", "", "", true);
        row("vendedor, level 3, salesperson", vendedor, "3", "", "s", false);
        row("stock, level 2", stock, "2", "", "", true);
        row("stock, level 3", stock, "3", "", "", false);
        row("stock, level 0, salesperson s", stock, "0", "", "s", false);
        row("stock, level 1, pos 1", stock, "1", "1", "", false);
        // The level must be a plain whole number; 1.0 is not taken as 1.
        row("stock, level 1.0", stock, "1.0", "", "", false);
        row("stock, blank level", stock, "", "", "", false);
    }

    void allows() {
        QFETCH(PosTerminal, terminal);
        QFETCH(QString, level);
        QFETCH(QString, pos);
        QFETCH(QString, vendedor);
        QTEST(PosAccessPolicy::allows(terminal, level, pos, vendedor), "expected");
    }

    void copyWithCompanyChangesOnlyTheCompany() {
        GlobalData::Fields fields;
        fields.empresa = u"1"_qs;
        fields.sessao = u"S-123"_qs;
        fields.userId = u"7"_qs;
        fields.utilizador = u"ana"_qs;
        fields.nivel = u"1"_qs;
        fields.description = u"Empresa Um"_qs;
        fields.header = u"Rua A"_qs;
        fields.pos = u"1"_qs;
        fields.vendedor = u"0"_qs;
        fields.stock = u"1"_qs;
        fields.apiOverride = u"https://demo.example.com/service.asmx"_qs;
        fields.companies = {{u"1"_qs, u"Empresa Um"_qs, u"Rua A"_qs},
                            {u"2"_qs, u"Empresa Dois"_qs, u"Rua B"_qs}};
        // The session gets a copy of the fields, which leaves the local ones as the reference for
        // both comparisons below.
        const GlobalData session(fields);

        // Takes the second company, as the session already stands on the first. Its id,
        // description and header are replaced together, while the user, flags, address override
        // and company list carry over.
        const GlobalData other = session.copyWithCompany(session.companies().at(1));
        GlobalData::Fields expected = fields;
        expected.empresa = u"2"_qs;
        expected.description = u"Empresa Dois"_qs;
        expected.header = u"Rua B"_qs;
        QCOMPARE(other.fields(), expected);
        QCOMPARE(session.fields(), fields);

        // Fields left out of the initialiser keep the session's values instead of being cleared.
        const GlobalData headerOnly = session.copyWith({.header = u"Novo"_qs});
        QCOMPARE(headerOnly.header(), u"Novo");
        QCOMPARE(headerOnly.empresa(), u"1");
        QCOMPARE(headerOnly.description(), u"Empresa Um");
    }
};

QTEST_GUILESS_MAIN(TestSessionRecords)
#include "tst_session_records.moc"
