/*
 * Builds slash-separated paths, each deeper one starting with the whole of the one above it, and
 * tests whether one path lies under another. Values from the session or the caller are
 * percent-encoded before they are joined in, so a slash in a built path only separates parts. That
 * lets isWithin compare plain text without splitting it.
 */
#include "client/pos_change_context.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// One part of the path: a code holding "/" stays one part.
QString part(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed()));
}

// A blank entity and "0" give the same part, so a new customer has one path either way.
QString entityPart(const QString& entity) {
    const QString trimmed = entity.trimmed();
    return part(trimmed.isEmpty() ? u"0"_s : trimmed);
}

}  // namespace

bool PosChangeContext::isWithin(const QString& context, const QString& outer) {
    // The character after outer must be a slash: "stock/12" starts with "stock/1" but has "2"
    // there, so it lies outside. The size test comes first because at() needs a valid index.
    return context == outer || (context.startsWith(outer) && context.size() > outer.size() &&
                                context.at(outer.size()) == u'/');
}

QString PosChangeContext::salesperson() {
    return u"vendedor"_s;
}

QString PosChangeContext::salespersonCustomer(const GlobalData& session, const QString& entity) {
    return salesperson() + u'/' + part(session.empresa()) + u'/' + entityPart(entity);
}

QString PosChangeContext::salespersonOrder(const GlobalData& session, const QString& entity,
                                           const QString& address) {
    return salespersonCustomer(session, entity) + u"/order/"_s + part(address);
}

QString PosChangeContext::salespersonCard(const GlobalData& session, const QString& entity) {
    return salespersonCustomer(session, entity) + u"/card"_s;
}

QString PosChangeContext::stock() {
    return u"stock"_s;
}

QString PosChangeContext::stockCount(const GlobalData& session) {
    return stock() + u'/' + part(session.empresa());
}

QString PosChangeContext::entityRegister() {
    return u"register"_s;
}

QString PosChangeContext::entityRecord(const GlobalData& session, const QString& record) {
    return entityRegister() + u'/' + part(session.empresa()) + u'/' + part(record);
}
