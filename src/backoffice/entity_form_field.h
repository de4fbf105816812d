#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One of the 26 fields of the entity form: where it stands, how it is typed,
// the names a record may carry its value under instead of the key.
struct EntityFormField {
    enum class Section { identificacao, fiscal, morada, contactos, comercial, observacoes };
    enum class Input { text, choice, phone, email, number, multiLine };

    QString key;
    Section section;
    QString label;
    Input input;
    QStringList alternatives;
    bool required = false;

    // Every field, in the order the form fills and sends them.
    static const QList<EntityFormField>& all();
    static QString sectionTitle(Section section);
};
