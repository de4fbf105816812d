/*
 * Picks the module file anew on each call and resolves one function in it.
 */
#include "platform/program_module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>

QString ProgramModule::path() const {
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + m_fileName;
    return QFileInfo::exists(beside) ? beside : m_builtAt;
}

QFunctionPointer ProgramModule::function(const char* name, const QString& unavailable) const {
    // Destroying a QLibrary does not unload the library, so the returned pointer stays valid after
    // this local object is gone.
    QLibrary module(path());
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const QFunctionPointer found = module.resolve(name);
    if (!found) {
        qWarning().noquote() << unavailable << module.errorString();
    }
    return found;
}
