// Handing a file to the desktop: the save dialog it opens without blocking,
// the file written whole, the file opened; a cancelled dialog and a failed
// write. A saved file answers with where it went.
#include "platform/desktop_document_share.h"
#include "support/backstop.h"
#include "support/task_outcome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A body with zero and high bytes, its length taken from the literal itself.
constexpr char kPdfBytes[] = "%PDF-1.4\n\x00\x01\xff body\n%%EOF";
// The size less one leaves out the literal's closing zero. A length found by searching for a
// terminator would stop at the zero byte after the first nine.
const QByteArray kPdf(kPdfBytes, sizeof kPdfBytes - 1);

// The share's save dialog once it is open.
QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Visibility matters because a closed dialog can still be among the top-level widgets
        // until it is deleted.
        if (widget->objectName() == QLatin1String(DesktopDocumentShare::kDialogName) &&
            widget->isVisible()) {
            return qobject_cast<QFileDialog*>(widget);
        }
    }
    return nullptr;
}

// How one share ended. An empty savedAt means cancelled or failed; error tells which.
struct Sharing {
    bool done = false;
    QString error;
    std::optional<QString> savedAt;
};

// Only a PosException is recorded. Any other leaves done false, so the test that waits for it
// fails. The state is shared because this coroutine can outlive a test that returns early.
QCoro::Task<> follow(QCoro::Task<std::optional<QString>> sharing, std::shared_ptr<Sharing> state) {
    try {
        state->savedAt = co_await std::move(sharing);
    } catch (const PosException& error) {
        state->error = error.userText();
    }
    // Set last, so whoever sees it true finds the other two fields final.
    state->done = true;
}

}  // namespace

class TstDesktopDocumentShare : public QObject {
    Q_OBJECT

  private:
    QList<QUrl> m_opened;
    std::unique_ptr<DesktopDocumentShare> m_share;

    std::shared_ptr<Sharing> start() {
        auto state = std::make_shared<Sharing>();
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle, its arguments kept in the coroutine.
        follow(m_share->share(kPdf, QStringLiteral("pos_FS_A_1.pdf")), state);
        return state;
    }

  private slots:
    void init() {
        m_opened.clear();
        // Takes the place of the desktop's opener: it notes the address and reports success, so no
        // viewer starts.
        m_share = std::make_unique<DesktopDocumentShare>([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }

    void savesAndOpens() {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The folder has to exist for the dialog to propose a file in it.
        QVERIFY(QDir().mkpath(documents));
        const std::shared_ptr<Sharing> state = start();
        POS_TRY_VERIFY(openDialog());
        QFileDialog* dialog = openDialog();
        // Open without blocking: this test runs while it waits.
        QVERIFY(!state->done);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(QDir::cleanPath(dialog->selectedFiles().value(0)),
                 QDir::cleanPath(QDir(documents).filePath(QStringLiteral("pos_FS_A_1.pdf"))));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("documento.pdf"));
        dialog->selectFile(path);
        // QFileDialog makes done() protected while QDialog has it public, hence the cast. The call
        // is virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        POS_TRY_VERIFY(state->done);
        QCOMPARE(state->error, QString());
        QCOMPARE(state->savedAt, std::optional<QString>(QDir::toNativeSeparators(path)));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), kPdf);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        // The saved file must be the only one there, with no temporary file left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("documento.pdf")});
    }

    void cancelWritesNothing() {
        const std::shared_ptr<Sharing> state = start();
        POS_TRY_VERIFY(openDialog());
        QTemporaryDir dir;
        openDialog()->selectFile(dir.filePath(QStringLiteral("documento.pdf")));
        openDialog()->reject();
        POS_TRY_VERIFY(state->done);
        QCOMPARE(state->error, QString());
        // Cancelling is not an error: no place and no message.
        QCOMPARE(state->savedAt, std::nullopt);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(m_opened.isEmpty());
    }

    void failedWriteIsAnError() {
        const std::shared_ptr<Sharing> state = start();
        POS_TRY_VERIFY(openDialog());
        QTemporaryDir dir;
        // The folder em-falta is not created, so the file cannot be written there.
        openDialog()->selectFile(dir.filePath(QStringLiteral("em-falta/documento.pdf")));
        static_cast<QDialog*>(openDialog())->done(QDialog::Accepted);
        POS_TRY_VERIFY(state->done);
        // "Exception: " is 11 characters long, so a longer text means that a reason follows it.
        QVERIFY2(state->error.startsWith(u"Exception: ") && state->error.size() > 11,
                 qPrintable(state->error));
        // A file that was not written must not be opened.
        QVERIFY(m_opened.isEmpty());
    }
};

// The dialog is a widget, so this test needs a full QApplication.
QTEST_MAIN(TstDesktopDocumentShare)
#include "tst_desktop_document_share.moc"
