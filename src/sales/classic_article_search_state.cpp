/*
 * Runs article searches on the server and keeps what the dialog shows of them. runSearch() sends
 * the trimmed query and stores either articles or a message; scan() first puts a barcode into the
 * query and then takes the same path.
 */
#include "sales/classic_article_search_state.h"

#include "foundation/pos_exception.h"

ClassicArticleSearchState::ClassicArticleSearchState(GlobalData session, QString entity,
                                                     BarcodeReader readBarcode,
                                                     std::shared_ptr<const SoapTransport> transport,
                                                     QObject* parent)
    : ScreenState(parent),
      m_session(std::move(session)),
      m_entity(std::move(entity)),
      m_readBarcode(std::move(readBarcode)),
      m_reads(std::move(transport)) {}

QCoro::Task<> ClassicArticleSearchState::runSearch() {
    const QString query = m_query.trimmed();
    if (query.isEmpty()) {
        m_results.clear();
        m_message = QStringLiteral("Indique o código, a descrição ou leia o código de barras.");
        update();
        co_return;
    }
    // If search 1 is still waiting when search 2 starts, m_request becomes 2. The answer to 1 then
    // finds 1 != 2 and leaves without touching the results or m_searching.
    const int mine = ++m_request;
    m_searching = true;
    m_message.reset();
    update();
    const AliveGuard alive = aliveGuard();
    QList<ProdutoPos> found;
    std::optional<QString> message;
    try {
        QCoro::Task<std::optional<QList<ProdutoPos>>> searching =
            m_reads.products(m_session, m_entity, query);
        const std::optional<QList<ProdutoPos>> articles = co_await searching;
        // No answer is an error and gets the failure text from the catch below; an empty list is a
        // valid answer with its own message.
        if (!articles) {
            throw FormatException(QStringLiteral("Sem resposta do servidor."));
        }
        found = articles->mid(0, kMaximumResults);
        if (found.isEmpty()) {
            message = QStringLiteral("Nenhum artigo encontrado.");
        }
    } catch (const std::exception& error) {
        found.clear();
        message = QStringLiteral("Não foi possível pesquisar artigos: ") + userTextOf(error);
    }
    // The outcome waits in locals until here. alive is tested first, because m_request cannot be
    // read once the object is gone.
    if (!alive || mine != m_request) {
        co_return;
    }
    m_results = std::move(found);
    m_message = std::move(message);
    m_searching = false;
    update();
}

QCoro::Task<> ClassicArticleSearchState::scan() {
    const AliveGuard alive = aliveGuard();
    QCoro::Task<std::optional<QString>> reading = m_readBarcode();
    const std::optional<QString> code = co_await reading;
    // A cancelled or blank scan leaves the query and the earlier results as they were.
    if (!alive || !code || code->trimmed().isEmpty()) {
        co_return;
    }
    m_query = code->trimmed();
    update();
    QCoro::Task<> searching = runSearch();
    co_await searching;
}

QString ClassicArticleSearchState::shownDescription(const ProdutoPos& article) {
    return QString(article.descricao).replace(u'_', u' ');
}

// Swaps the separator in the text without parsing or rounding: "1.50" becomes "1,50".
QString ClassicArticleSearchState::shownPrice(const ProdutoPos& article) {
    return QString(article.precoVenda).replace(u'.', u',');
}
