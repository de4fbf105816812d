#include "foundation/pos_exception.h"
#include "shell/file_image_store.h"
#include "shell/image_downloader.h"
#include "shell/image_store.h"
#include "shell/product_image_cache.h"
#include "shell/product_image_decoder.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/task_outcome.h"

#include <QBuffer>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/resource.h>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr qsizetype kLimit = ImageDownloader::kMaxBodyBytes;

// A loopback HTTP/1.1 server answering each path from a table and counting
// the requests it gets. Every answer closes its connection.
class ImageServer : public QObject {
  public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "image/png";
        QByteArray body{};
        bool withLength = true;  // else the body ends when the connection closes
        bool silent = false;     // never answers
    };

    ImageServer() {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    void answer(const QString& path, Answer answer) { m_answers.insert(path, std::move(answer)); }

    QString address(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    int requests() const { return m_requests; }

  private:
    void serve(QTcpSocket* socket) {
        QByteArray& pending = m_partial[socket];
        pending += socket->readAll();
        const qsizetype headEnd = pending.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        m_partial.remove(socket);
        ++m_requests;
        const QString path =
            requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
        const Answer answer = m_answers.value(path, Answer{404, "text/plain", "sem imagem"});
        if (answer.silent) {
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
        if (!answer.contentType.isEmpty()) {
            head += "Content-Type: " + answer.contentType + "\r\n";
        }
        if (answer.withLength) {
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        socket->write(head + answer.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_partial;
    int m_requests = 0;
};

// The real file store, counting what the cache asks of it.
class CountingStore final : public ImageStore {
  public:
    explicit CountingStore(const QString& dataDirectory) : m_files(dataDirectory) {}

    std::optional<QByteArray> read(const QString& key) override {
        ++reads;
        return m_files.read(key);
    }
    void write(const QString& key, const QByteArray& bytes) override {
        ++writes;
        m_files.write(key, bytes);
    }
    QString fileOf(const QString& key) const { return m_files.directory() + '/' + key; }

    std::atomic<int> reads = 0;
    std::atomic<int> writes = 0;

  private:
    FileImageStore m_files;
};

struct Outcome {
    QImage image;
    QString error;  // the user text of the failure, empty on success
};

QCoro::Task<Outcome> outcomeOf(QCoro::Task<QImage> task) {
    Outcome outcome;
    try {
        outcome.image = co_await task;
    } catch (const PosException& error) {
        outcome.error = error.userText();
    }
    co_return outcome;
}

Outcome await(QCoro::Task<QImage> task) {
    return POS_AWAIT(outcomeOf(std::move(task)));
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QByteArray png(int width, int height, QColor color = Qt::darkCyan) {
    return encoded(filled(width, height, color), "PNG");
}

QByteArray jpeg(int width, int height) {
    return encoded(filled(width, height, Qt::darkRed), "JPEG");
}

// Qt writes no GIF; one white pixel.
const QByteArray kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00"
    "\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
    "D\x01\x00;",
    43);

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

const QByteArray kSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");

// A well-formed PNG whose header claims width x height RGBA pixels and whose
// data holds a few bytes.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray header = bigEndian(width) + bigEndian(height);
    header += QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + pngChunk("IEND", {});
}

// A monochrome PNG really holding width x height pixels: big in pixels, small in bytes.
QByteArray monoPng(int width, int height) {
    QImage image(width, height, QImage::Format_Mono);
    image.fill(1);
    return encoded(image, "PNG");
}

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

class TestProductImageCache : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ImageServer> m_server;
    std::shared_ptr<CountingStore> m_store;
    std::unique_ptr<ProductImageCache> m_cache;

    static constexpr auto kScope = "https://servidor.example/pos|01";

    void freshCache() { m_cache = std::make_unique<ProductImageCache>(m_store); }
    QString key(const QString& path) const {
        return ProductImageCache::keyFor(kScope, m_server->address(path));
    }
    Outcome load(const QString& path) {
        return await(m_cache->load(kScope, m_server->address(path)));
    }

  private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_server = std::make_unique<ImageServer>();
        m_store = std::make_shared<CountingStore>(m_dir->path());
        freshCache();
    }

    void cleanup() {
        m_cache.reset();
        m_store.reset();
        m_server.reset();
        m_dir.reset();
    }

    void keyFor_data() {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("plain") << "srv|1"
                               << "https://img.example/a.png"
                               << QByteArray("[\"srv|1\",\"https://img.example/a.png\"]");
        QTest::newRow("quotes and backslash")
            << "a\"b\\c"
            << "http://h/x" << QByteArray("[\"a\\\"b\\\\c\",\"http://h/x\"]");
        QTest::newRow("control characters") << QString("t\tn\n\x01") << "http://h/x"
                                            << QByteArray("[\"t\\tn\\n\\u0001\",\"http://h/x\"]");
        QTest::newRow("non-ASCII as UTF-8")
            << "Café|01"
            << "http://h/pão.png" << QString("[\"Café|01\",\"http://h/pão.png\"]").toUtf8();
    }

    void keyFor() {
        QFETCH(QString, scope);
        QFETCH(QString, address);
        QFETCH(QByteArray, json);
        const QString expected = QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex();
        QCOMPARE(ProductImageCache::keyFor(scope, address), expected);
    }

    void keyForIsPinned() {
        QCOMPARE(ProductImageCache::keyFor("srv|1", "https://img.example/a.png"),
                 "6c4ca3eac287b1429e841fd8f91844c34ef8b105331c99d67f66c8919d10ad1d");
    }

    void refusesUnusableAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("ftp") << "ftp://img.example/a.png";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("no host") << "http:///a.png";
        QTest::newRow("no authority") << "https:a.png";
        QTest::newRow("user name") << "http://ana@img.example/a.png";
        QTest::newRow("user and password") << "https://ana:segredo@img.example/a.png";
        QTest::newRow("relative") << "/imagens/a.png";
        QTest::newRow("empty") << "";
    }

    void refusesUnusableAddress() {
        QFETCH(QString, address);
        auto task = m_cache->load(kScope, address);
        QVERIFY(task.isReady());
        QCOMPARE(await(std::move(task)).error, "FormatException: URL de imagem inválida");
        QCOMPARE(m_store->reads.load(), 0);
        QCOMPARE(m_store->writes.load(), 0);
        QCOMPARE(m_server->requests(), 0);
    }

    void concurrentLoadsShareOneLoad() {
        m_server->answer("/a.png", {.body = png(12, 8)});
        auto first = outcomeOf(m_cache->load(kScope, m_server->address("/a.png")));
        auto second = outcomeOf(m_cache->load(kScope, m_server->address("/a.png")));
        const Outcome a = POS_AWAIT(first);
        const Outcome b = POS_AWAIT(second);
        QCOMPARE(a.error, QString());
        QCOMPARE(a.image.size(), QSize(12, 8));
        QCOMPARE(b.image.cacheKey(), a.image.cacheKey());
        QCOMPARE(m_server->requests(), 1);
        QCOMPARE(m_store->reads.load(), 1);
        QCOMPARE(m_store->writes.load(), 1);

        QCOMPARE(load("/a.png").image.cacheKey(), a.image.cacheKey());
        QCOMPARE(m_store->reads.load(), 1);
    }

    void sharedFailureReachesEveryCallerAndLeavesNothing() {
        auto first = outcomeOf(m_cache->load(kScope, m_server->address("/b.png")));
        auto second = outcomeOf(m_cache->load(kScope, m_server->address("/b.png")));
        QCOMPARE(POS_AWAIT(first).error, "Bad state: Resposta de imagem inválida");
        QCOMPARE(POS_AWAIT(second).error, "Bad state: Resposta de imagem inválida");
        QCOMPARE(m_server->requests(), 1);

        m_server->answer("/b.png", {.body = png(3, 3)});
        QCOMPARE(load("/b.png").image.size(), QSize(3, 3));
        QCOMPARE(m_server->requests(), 2);
    }

    void sameAddressUnderTwoScopesIsKeptTwice() {
        m_server->answer("/a.png", {.body = png(2, 2)});
        const QString address = m_server->address("/a.png");
        QCOMPARE(await(m_cache->load("loja|01", address)).error, QString());
        QCOMPARE(await(m_cache->load("loja|02", address)).error, QString());
        QCOMPARE(m_server->requests(), 2);
        QCOMPARE(m_store->writes.load(), 2);
        QVERIFY(ProductImageCache::keyFor("loja|01", address) !=
                ProductImageCache::keyFor("loja|02", address));
    }

    void bodySize_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exactly the cap") << kLimit << true << true;
        QTest::newRow("exactly the cap, no length") << kLimit << false << true;
        QTest::newRow("one byte over") << kLimit + 1 << true << false;
        QTest::newRow("one byte over, no length") << kLimit + 1 << false << false;
        QTest::newRow("far over, no length") << 4 * kLimit << false << false;
        QTest::newRow("empty") << qsizetype(0) << true << false;
    }

    void bodySize() {
        QFETCH(qsizetype, size);
        QFETCH(bool, withLength);
        QFETCH(bool, accepted);
        QByteArray body{};
        if (size > 0) {
            // Decoders stop at the picture's end, so the padding is ignored.
            body = png(5, 4);
            body += QByteArray(size - body.size(), '\0');
        }
        m_server->answer("/big.png", {.body = body, .withLength = withLength});
        const Outcome outcome = load("/big.png");
        if (accepted) {
            QCOMPARE(outcome.error, QString());
            QCOMPARE(outcome.image.size(), QSize(5, 4));
            QCOMPARE(QFileInfo(m_store->fileOf(key("/big.png"))).size(), size);
        } else {
            QCOMPARE(outcome.error, "Bad state: Resposta de imagem inválida");
            QVERIFY(!QFile::exists(m_store->fileOf(key("/big.png"))));
        }
    }

    void response_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        const QByteArray picture = png(6, 6);
        QTest::newRow("200 image/png") << 200 << QByteArray("image/png") << picture << true;
        QTest::newRow("capital letters") << 200 << QByteArray("IMAGE/PNG") << picture << true;
        QTest::newRow("with parameters")
            << 200 << QByteArray("image/jpeg; q=1") << jpeg(4, 4) << true;
        QTest::newRow("404") << 404 << QByteArray("image/png") << picture << false;
        QTest::newRow("204") << 204 << QByteArray("image/png") << QByteArray() << false;
        QTest::newRow("500") << 500 << QByteArray("image/png") << picture << false;
        QTest::newRow("text/html") << 200 << QByteArray("text/html") << picture << false;
        QTest::newRow("no content type") << 200 << QByteArray() << picture << false;
        QTest::newRow("not a picture")
            << 200 << QByteArray("image/png") << QByteArray("<html>erro</html>") << false;
        QTest::newRow("vector picture") << 200 << QByteArray("image/svg+xml") << kSvg << false;
    }

    void response() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        m_server->answer("/p", {.status = status, .contentType = contentType, .body = body});
        const Outcome outcome = load("/p");
        if (accepted) {
            QCOMPARE(outcome.error, QString());
            QVERIFY(!outcome.image.isNull());
            QCOMPARE(m_store->writes.load(), 1);
        } else {
            QCOMPARE(outcome.error, "Bad state: Resposta de imagem inválida");
            QCOMPARE(m_store->writes.load(), 0);
        }
    }

    void memoryKeepsTheLast64() {
        const int count = ProductImageCache::kMemoryCapacity;
        for (int i = 0; i <= count; ++i) {
            m_server->answer(QStringLiteral("/%1.png").arg(i),
                             {.body = png(4, 4, QColor::fromHsv(i * 5, 200, 200))});
        }
        for (int i = 0; i < count; ++i) {
            QCOMPARE(load(QStringLiteral("/%1.png").arg(i)).error, QString());
        }
        QCOMPARE(m_store->reads.load(), count);

        // A hit makes picture 0 the most recent, so the 65th drops picture 1.
        QCOMPARE(load("/0.png").error, QString());
        QCOMPARE(load(QStringLiteral("/%1.png").arg(count)).error, QString());
        QCOMPARE(m_store->reads.load(), count + 1);
        QCOMPARE(load("/0.png").error, QString());
        QCOMPARE(m_store->reads.load(), count + 1);

        const Outcome dropped = load("/1.png");
        QCOMPARE(dropped.error, QString());
        QCOMPARE(dropped.image.pixel(0, 0), QColor::fromHsv(5, 200, 200).rgb());
        QCOMPARE(m_store->reads.load(), count + 2);
        QCOMPARE(m_server->requests(), count + 1);
    }

    void storedPictureServesTheNextRun() {
        m_server->answer("/a.png", {.body = png(7, 7)});
        QCOMPARE(load("/a.png").error, QString());
        freshCache();
        QCOMPARE(load("/a.png").image.size(), QSize(7, 7));
        QCOMPARE(m_server->requests(), 1);
    }

    void unusableStoredFileIsFetchedAgain_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("lixo");
        QTest::newRow("hostile picture") << pngClaiming(100000, 100000);
    }

    void unusableStoredFileIsFetchedAgain() {
        QFETCH(QByteArray, stored);
        const QByteArray body = png(9, 5);
        m_server->answer("/a.png", {.body = body});
        QDir().mkpath(QFileInfo(m_store->fileOf(key("/a.png"))).path());
        QFile file(m_store->fileOf(key("/a.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
        file.close();

        QCOMPARE(load("/a.png").image.size(), QSize(9, 5));
        QCOMPARE(m_server->requests(), 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
    }

    void unwritableDirectoryStillShowsPictures() {
        const QString notADirectory = m_dir->filePath("ficheiro");
        QFile blocker(notADirectory);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_store = std::make_shared<CountingStore>(notADirectory);
        m_server->answer("/a.png", {.body = png(3, 2)});

        freshCache();
        QCOMPARE(load("/a.png").image.size(), QSize(3, 2));
        freshCache();
        QCOMPARE(load("/a.png").image.size(), QSize(3, 2));
        QCOMPARE(m_server->requests(), 2);
    }

    void hostilePictureIsRefusedWithoutHugeAllocation() {
        m_server->answer("/bomba.png", {.body = pngClaiming(100000, 100000)});
        const long before = peakResidentKb();
        QCOMPARE(load("/bomba.png").error, "Bad state: Resposta de imagem inválida");
        QVERIFY2(peakResidentKb() - before < 32 * 1024,
                 qPrintable(QString("peak grew by %1 kB").arg(peakResidentKb() - before)));
        QCOMPARE(m_store->writes.load(), 0);
    }

    void decoder_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");  // invalid: refused
        QTest::newRow("png") << png(4, 3) << QSize(4, 3);
        QTest::newRow("jpeg") << jpeg(10, 20) << QSize(10, 20);
        QTest::newRow("gif") << kGif << QSize(1, 1);
        QTest::newRow("large, scaled to the kept side")
            << png(3000, 1500) << QSize(ProductImageDecoder::kMaxSide, 512);
        QTest::newRow("claims 100000 x 100000") << pngClaiming(100000, 100000) << QSize();
        QTest::newRow("claims a line of 30 million") << pngClaiming(30'000'000, 1) << QSize();
        QTest::newRow("holds 27 million pixels") << monoPng(5200, 5200) << QSize();
        QTest::newRow("claims zero width") << pngClaiming(0, 10) << QSize();
        QTest::newRow("truncated") << png(40, 40).left(60) << QSize();
        QTest::newRow("svg") << kSvg << QSize();
        QTest::newRow("empty") << QByteArray() << QSize();
    }

    void decoder() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const std::optional<QImage> image = ProductImageDecoder::decode(bytes);
        QCOMPARE(image.has_value(), size.isValid());
        if (image) {
            QCOMPARE(image->size(), size);
        }
    }

    void downloadHasADeadline() {
        ManualClock clock;
        ScopedClock scoped(clock);
        m_server->answer("/lento.png", {.silent = true});
        auto task = outcomeOf(m_cache->load(kScope, m_server->address("/lento.png")));
        POS_TRY_COMPARE(m_server->requests(), 1);
        clock.advance(19'999ms);
        runQueuedEvents();  // where a reply given up on ends its task
        QVERIFY(!task.isReady());
        clock.advance(1ms);
        QCOMPARE(POS_AWAIT(task).error, "Exception: Tempo esgotado ao obter a imagem");
    }

    void transportFailureReachesTheCaller() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const Outcome outcome =
            await(m_cache->load(kScope, QStringLiteral("http://127.0.0.1:%1/a.png").arg(port)));
        QVERIFY2(outcome.error.startsWith("Exception: Falha de rede ao obter a imagem: "),
                 qPrintable(outcome.error));
    }

    void fileStore() {
        FileImageStore store(m_dir->path());
        const QString key = ProductImageCache::keyFor("s", "http://h/a.png");
        QCOMPARE(store.read(key), std::nullopt);
        store.write(key, "um");
        store.write(key, "dois");
        QCOMPARE(store.read(key), QByteArray("dois"));
        QCOMPARE(QDir(store.directory()).entryList(QDir::Files), QStringList{key});
    }

    void fileStoreRefusesForeignKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("path") << "../../etc/passwd";
        QTest::newRow("capital hex") << QString(64, 'A');
        QTest::newRow("short") << QString(63, 'a');
        QTest::newRow("empty") << "";
    }

    void fileStoreRefusesForeignKeys() {
        QFETCH(QString, key);
        FileImageStore store(m_dir->path());
        QVERIFY_THROWS_EXCEPTION(ArgumentError, store.read(key));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, store.write(key, "x"));
    }

    void sharedCacheUsesTheApplicationDataDirectory() {
        QVERIFY(&ProductImageCache::shared() == &ProductImageCache::shared());
        m_server->answer("/a.png", {.body = png(2, 3)});
        const QString address = m_server->address("/a.png");
        QCOMPARE(await(ProductImageCache::shared().load(kScope, address)).image.size(),
                 QSize(2, 3));
        const QString file =
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
            "/pos_product_images_v1/" + ProductImageCache::keyFor(kScope, address);
        QVERIFY(QFile::exists(file));
        QFile::remove(file);
    }
};

QTEST_GUILESS_MAIN(TestProductImageCache)
#include "tst_product_image_cache.moc"
