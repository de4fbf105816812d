/*
 * Gives each text section its lower-case name through a switch without a default, so that
 * compilers can flag an enumerator left out.
 */
#include "i18n/pos_text_section.h"

QString posTextSectionName(PosTextSection section) {
    switch (section) {
        case PosTextSection::Login:
            return QStringLiteral("login");
        case PosTextSection::Ui:
            return QStringLiteral("ui");
        case PosTextSection::Config:
            return QStringLiteral("config");
    }
    return {};
}
