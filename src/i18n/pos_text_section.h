#pragma once

#include <QString>

#include <array>

// The three groups of interface texts; each has its own built-in tables and its
// own member in the translation asset.
enum class PosTextSection {
    Login,   // sign-in and shell texts
    Ui,      // general interface texts
    Config,  // settings texts
};

inline constexpr std::array<PosTextSection, 3> allPosTextSections{
    PosTextSection::Login, PosTextSection::Ui, PosTextSection::Config};

// The section's name in the asset and in the folder of its built-in tables:
// "login", "ui", "config".
QString posTextSectionName(PosTextSection section);
