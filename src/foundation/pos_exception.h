#pragma once

#include <QString>

#include <exception>

// Base of every error the system raises towards a screen. userText() is what
// the user sees; each kind keeps the prefix that tells what went wrong.
class PosException : public std::exception {
  public:
    explicit PosException(QString message);

    const QString& message() const { return m_message; }
    virtual QString userText() const = 0;
    const char* what() const noexcept override;

  private:
    QString m_message;
    mutable QByteArray m_what;
};

// Unreadable, mismatching or too deeply nested input: "FormatException: ...".
class FormatException : public PosException {
  public:
    using PosException::PosException;
    QString userText() const override;
};

// An operation that cannot run in the current state: "Bad state: ...".
class StateError : public PosException {
  public:
    using PosException::PosException;
    QString userText() const override;
};

// A caller handed a value that cannot be used: "Invalid argument(s) (name): ...".
class ArgumentError : public PosException {
  public:
    explicit ArgumentError(QString message, QString name = {});

    const QString& name() const { return m_name; }
    QString userText() const override;

  private:
    QString m_name;
};

// A plain failure with a message for the user: "Exception: ...".
class PlainException : public PosException {
  public:
    using PosException::PosException;
    QString userText() const override;
};

// The text a screen shows for any exception that reaches the edge of an action.
QString userTextOf(const std::exception& error);
