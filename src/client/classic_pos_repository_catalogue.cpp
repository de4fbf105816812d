#include "client/classic_pos_repository.h"

#include "client/pos_request.h"
#include "client/pos_service.h"
#include "client/soap_payload.h"
#include "client/soap_transport.h"
#include "foundation/off_thread.h"
#include "foundation/pos_exception.h"

#include <QByteArrayView>
#include <QHash>

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Levels 0 to 6 are searched for the family list.
constexpr int kDeepestLayoutLevel = 6;

QString attributeOr(XmlElement element, QStringView name) {
    return element.attribute(name).value_or(QString());
}

ClassicLayoutFamily familyOf(XmlElement element) {
    ClassicLayoutFamily family;
    family.code = element.attribute(u"Codigo");
    family.description = attributeOr(element, u"Descricao");
    element.forEachChild([&family](XmlElement product) {
        if (product.localNameView() == "Produto") {
            family.products.append({attributeOr(product, u"Codigo_Produto"),
                                    attributeOr(product, u"Descricao_Produto")});
        }
    });
    return family;
}

// One level of the layout search; stops at the first family list found. A
// leaf whose text does not parse as a document is only its text; the first
// such text's error is kept in `unread`.
std::optional<QList<ClassicLayoutFamily>> layoutIn(QByteArray text, int level,
                                                   std::exception_ptr& unread) {
    if (level > kDeepestLayoutLevel) {
        return std::nullopt;
    }
    if (SoapPayload::isEscaped(SoapPayload::view(text))) {
        return layoutIn(SoapPayload::unescape(SoapPayload::view(text)), level + 1, unread);
    }
    const XmlDocument document =
        XmlDocument::parseUtf8(std::move(text), XmlDocument::BlankText::KeepInLeaves);
    bool fault = false;
    XmlElement familias;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        const std::string_view name = element.localNameView();
        fault = fault || name == "Fault";
        if (!familias && name == "Familias") {
            familias = element;
        }
    });
    if (fault) {
        throw StateError(QStringLiteral("Erro SOAP ao ler o XML do POS."));
    }
    if (familias) {
        QList<ClassicLayoutFamily> families;
        familias.forEachChild([&families](XmlElement child) {
            if (child.localNameView() == "Codigo_Familia") {
                families.append(familyOf(child));
            }
        });
        return families;
    }

    std::string fragments;
    std::vector<QByteArray> payloads;
    std::string scratch;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        const std::optional<std::string_view> leafText = SoapPayload::textIfLeaf(element, scratch);
        if (!leafText) {
            return;
        }
        if (SoapPayload::isFragmentName(element.localNameView())) {
            fragments += *leafText;
        } else if (const std::string_view trimmed = SoapPayload::trimmed(*leafText);
                   SoapPayload::startsLikeDocument(trimmed)) {
            payloads.emplace_back(trimmed.data(), qsizetype(trimmed.size()));
        }
    });
    if (!SoapPayload::trimmed(fragments).empty()) {
        if (auto found = layoutIn(QByteArray::fromStdString(fragments), level + 1, unread)) {
            return found;
        }
    }
    for (QByteArray& payload : payloads) {
        try {
            if (auto found = layoutIn(std::move(payload), level + 1, unread)) {
                return found;
            }
        } catch (const XmlTooDeepError&) {
            throw;
        } catch (const XmlParseError&) {
            if (!unread) {
                unread = std::current_exception();
            }
        }
    }
    return std::nullopt;
}

std::optional<QUrl> imageOn(const QString& serverPath, const QString& picture) {
    const QString trimmed = picture.trimmed();
    if (trimmed.isEmpty() || trimmed == u".") {
        return std::nullopt;
    }
    const QUrl reference(QString(picture).replace(u'\\', u'/'), QUrl::TolerantMode);
    if (!reference.isValid()) {
        return std::nullopt;
    }
    if (!reference.scheme().isEmpty()) {
        const QString scheme = reference.scheme().toLower();
        if (scheme != u"http" && scheme != u"https") {
            return std::nullopt;
        }
        QUrl secure = reference;
        secure.setScheme(QStringLiteral("https"));
        return secure;
    }
    const QUrl server(serverPath, QUrl::TolerantMode);
    if (!server.isValid() || server.host().isEmpty()) {
        return std::nullopt;
    }
    QUrl root;
    root.setScheme(QStringLiteral("https"));
    root.setHost(server.host());
    root.setPort(server.port());
    root.setPath(QStringLiteral("/"));
    return root.resolved(reference);
}

struct Catalogue {
    QList<ClassicCategory> categories;
    QList<ClassicArticle> articles;
};

// The picture text of each reference of a catalogue reply, a later row
// replacing an earlier one. None at all when the reply cannot be read: the
// catalogue only adds pictures, and the layout alone still gives a working
// grid. Texts stay UTF-8 in the parsed reply until an article takes one.
class CataloguePictures {
  public:
    explicit CataloguePictures(const std::optional<QByteArray>& reply) {
        if (!reply) {
            return;
        }
        try {
            m_rows = ClassicPosRepository::pictureRows(*reply);
        } catch (const std::exception&) {
            return;
        }
        m_byReference.reserve(m_rows.size());
        qsizetype referenceAt = 0;
        qsizetype pictureAt = 1;
        for (const PosFieldMap& row : m_rows) {
            m_byReference.insert(viewOf(row.valueUtf8("Referencia", referenceAt)),
                                 viewOf(row.valueUtf8("Imagem", pictureAt)));
        }
    }

    std::optional<QString> of(const QString& reference) const {
        const QByteArray key = reference.toUtf8();
        const auto found = m_byReference.constFind(QByteArrayView(key));
        if (found == m_byReference.cend()) {
            return std::nullopt;
        }
        return utf8ToQString(std::string_view(found->data(), size_t(found->size())));
    }

  private:
    static QByteArrayView viewOf(std::optional<std::string_view> text) {
        return text ? QByteArrayView(text->data(), qsizetype(text->size())) : QByteArrayView("");
    }

    // Holds the texts the index points into.
    QList<PosFieldMap> m_rows;
    QHash<QByteArrayView, QByteArrayView> m_byReference;
};

// The categories and articles of a layout, with the pictures of a catalogue
// reply when there is one and it reads. Touches nothing but its arguments, so
// a large catalogue is read off the interface thread.
Catalogue catalogueOf(const QString& serverPath, const QList<ClassicLayoutFamily>& families,
                      const std::optional<QByteArray>& catalogueReply) {
    const CataloguePictures pictures(catalogueReply);
    Catalogue out;
    out.categories.reserve(families.size());
    qsizetype products = 0;
    for (const ClassicLayoutFamily& family : families) {
        products += family.products.size();
    }
    out.articles.reserve(products);
    for (const ClassicLayoutFamily& family : families) {
        const QString id = family.code.value_or(QString::number(out.categories.size()));
        out.categories.append({id, family.description});
        for (const ClassicLayoutFamily::Product& product : family.products) {
            const std::optional<QString> picture = pictures.of(product.code);
            out.articles.append({product.code, product.description, id,
                                 picture ? imageOn(serverPath, *picture) : std::nullopt});
        }
    }
    return out;
}

// The families of a layout reply held as UTF-8. With no family list found, a
// carried text that did not parse may have held it: its error is the answer.
QList<ClassicLayoutFamily> familiesOf(QByteArray utf8Reply) {
    std::exception_ptr unread;
    std::optional<QList<ClassicLayoutFamily>> families = layoutIn(std::move(utf8Reply), 0, unread);
    if (!families) {
        if (unread) {
            std::rethrow_exception(unread);
        }
        throw StateError(QStringLiteral("O Soap_Mob não devolveu Familias de S_POS_XML."));
    }
    return std::move(*families);
}

// As UTF-8, which the readers parse: a reply that came in UTF-8 is not
// decoded and encoded again on its way to them.
QCoro::Task<QByteArray> replyOf(PosRequest request) {
    QCoro::Task<std::optional<QByteArray>> sending =
        PosRequest::sendUtf8(std::move(request), *SoapTransport::standard());
    std::optional<QByteArray> reply = co_await sending;
    if (!reply || SoapPayload::trimmedStart(SoapPayload::view(*reply)).empty()) {
        throw StateError(QStringLiteral("Sem resposta do servidor SOAP."));
    }
    co_return std::move(*reply);
}

}  // namespace

ClassicPosRepository::ClassicPosRepository(GlobalData session)
    : m_state(std::make_shared<State>(State{std::move(session)})) {}

QCoro::Task<> ClassicPosRepository::loadLayout() {
    return load(m_state);
}

QList<ClassicCategory> ClassicPosRepository::categories() const {
    return m_state->categories;
}

QList<ClassicArticle> ClassicPosRepository::articles(const QString& categoryId) const {
    QList<ClassicArticle> found;
    for (const ClassicArticle& article : m_state->articles) {
        if (article.categoryId == categoryId) {
            found.append(article);
        }
    }
    return found;
}

std::optional<QUrl> ClassicPosRepository::imageUri(const QString& picture) const {
    return imageOn(m_state->session.caminho(), picture);
}

QList<ClassicLayoutFamily> ClassicPosRepository::parseLayout(const QString& reply) {
    return familiesOf(reply.toUtf8());
}

QCoro::Task<QByteArray> ClassicPosRepository::_read(GlobalData session, QString action,
                                                    PosEnvelopeFields extra) {
    PosEnvelopeFields fields = {
        {QStringLiteral("Action"), std::move(action)},
        {QStringLiteral("Version"), QStringLiteral("1.0")},
        {QStringLiteral("Empresa"), session.empresa()},
        {QStringLiteral("User"), session.utilizador()},
    };
    fields.append(std::move(extra));
    PosRequest request{
        PosEnvelope::soapAction(u"Mob"),
        PosEnvelope::compactMob(session.sessao(), PosService::newComId(session), fields),
        PosService::_apiOverride(session)};
    return replyOf(std::move(request));
}

QCoro::Task<> ClassicPosRepository::load(std::shared_ptr<State> state) {
    PosEnvelopeFields none;
    const QByteArray layoutReply =
        co_await _read(state->session, QStringLiteral("POS.XML"), std::move(none));
    // A large layout or catalogue is read off the interface thread; the
    // catalogue is still asked for only once the layout has read.
    // Each task is named before it is awaited: GCC 12 can destroy a
    // temporary of a co_await expression twice.
    QCoro::Task<QList<ClassicLayoutFamily>> layout = OffThread::runIfLarge(
        layoutReply.size(), [layoutReply] { return familiesOf(layoutReply); });
    QList<ClassicLayoutFamily> families = co_await std::move(layout);

    std::optional<QByteArray> catalogueReply;
    try {
        PosEnvelopeFields category = {{QStringLiteral("Category"), QString()}};
        catalogueReply =
            co_await _read(state->session, QStringLiteral("POS.Catalog"), std::move(category));
    } catch (const std::exception&) {
        catalogueReply.reset();
    }

    // As large as the larger reply it comes from.
    const qsizetype size =
        std::max(layoutReply.size(), catalogueReply ? catalogueReply->size() : 0);
    QCoro::Task<Catalogue> reading = OffThread::runIfLarge(
        size, [serverPath = state->session.caminho(), families = std::move(families),
               catalogueReply = std::move(catalogueReply)] {
            return catalogueOf(serverPath, families, catalogueReply);
        });
    Catalogue read = co_await std::move(reading);
    state->categories = std::move(read.categories);
    state->articles = std::move(read.articles);
}
