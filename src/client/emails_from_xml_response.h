#pragma once

#include <QString>
#include <QStringList>

// The addresses in a server reply, in the order found, each once ignoring
// case: those in the text of every element whose name holds "mail" (in any
// case), in the reply and in the XML that its elements carry as text, down
// to three levels of nesting. A reply that cannot be read as XML is searched
// as plain text.
QStringList emailsFromXmlResponse(const QString& reply);
