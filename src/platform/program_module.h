#pragma once

#include <QFunctionPointer>
#include <QString>

#include <utility>

// A module of the program's own: a part whose libraries cost too much to load
// at every start, loaded the first time it is needed and kept for the life of
// the process. Looked for beside the program first, then where the build put
// it.
class ProgramModule {
  public:
    ProgramModule(QString fileName, QString builtAt)
        : m_fileName(std::move(fileName)), m_builtAt(std::move(builtAt)) {}

    QString path() const;
    // The module's function of that name; nullptr, with the reason logged as
    // what of the application stays unavailable, when the module cannot be
    // loaded. Every symbol is resolved at load, so a module that does not fit
    // the program fails here, not in the middle of its work.
    QFunctionPointer function(const char* name, const QString& unavailable) const;

  private:
    QString m_fileName;
    QString m_builtAt;
};
