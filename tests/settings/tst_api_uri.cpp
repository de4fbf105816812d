#include "settings/api_uri.h"

#include <QTest>

class TestApiUri : public QObject {
    Q_OBJECT

  private slots:
    void normalizes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // empty: rejected

        QTest::newRow("http host alone") << "http://example.com"
                                         << "https://example.com/service.asmx";
        QTest::newRow("path with slash") << "https://example.com/pos/"
                                         << "https://example.com/pos/service.asmx";
        QTest::newRow("service path in other case") << "https://example.com/pos/Service.ASMX"
                                                    << "https://example.com/pos/Service.ASMX";
        QTest::newRow("blanks and capitals") << "  HTTPS://Example.COM/App  "
                                             << "https://example.com/App/service.asmx";
        QTest::newRow("port kept") << "http://example.com:8080/pos"
                                   << "https://example.com:8080/pos/service.asmx";
        QTest::newRow("http default port goes with http") << "http://example.com:80/pos"
                                                          << "https://example.com/pos/service.asmx";
        QTest::newRow("https default port") << "https://example.com:443"
                                            << "https://example.com/service.asmx";
        QTest::newRow("ip v6 with port") << "https://[::1]:8443/"
                                         << "https://[::1]:8443/service.asmx";
        QTest::newRow("query kept") << "http://example.com/pos?x=1"
                                    << "https://example.com/pos/service.asmx?x=1";
        QTest::newRow("one trailing slash dropped") << "https://example.com/pos//"
                                                    << "https://example.com/pos//service.asmx";

        QTest::newRow("bare host without scheme") << "example.com"
                                                  << "";
        QTest::newRow("host and port without scheme") << "example.com:8080/pos"
                                                      << "";
        QTest::newRow("ftp") << "ftp://example.com/pos"
                             << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("mailto") << "mailto:someone@example.com"
                                << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("user and password") << "https://user:secret@example.com/"
                                           << "";
        QTest::newRow("user alone") << "http://user@example.com"
                                    << "";
        QTest::newRow("empty user information") << "https://@example.com"
                                                << "";
        QTest::newRow("password alone") << "https://:secret@example.com"
                                        << "";
        QTest::newRow("no host") << "https://"
                                 << "";
        QTest::newRow("scheme without authority") << "http:pos"
                                                  << "";
        QTest::newRow("blank in host") << "https://exa mple.com"
                                       << "";
        QTest::newRow("bad port") << "https://example.com:port/"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "   "
                               << "";
    }

    void normalizes() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QUrl> uri = normalizeApiUri(text);
        if (expected.isEmpty()) {
            QVERIFY2(!uri, qPrintable(uri ? uri->toString() : QString()));
        } else {
            QVERIFY(uri.has_value());
            QCOMPARE(uri->toString(QUrl::FullyEncoded), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestApiUri)
#include "tst_api_uri.moc"
