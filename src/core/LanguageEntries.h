#pragma once

#include "LanguageTexts.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

namespace core {

// An entry the file lacks comes back empty or as its own number.
inline bool isMissingEntry(const QString &found, int number) { return found.isEmpty() || found == QString::number(number); }

// The numbered entry of the language file, or the built-in text where there is
// no file or the file (a user's older one) lacks the entry: never a bare number.
inline QString languageText(const LanguageTexts *texts, const QString &section, int number, const QString &builtIn)
{
    if (!texts) return builtIn;
    const QString found = texts->text(section, number);
    return isMissingEntry(found, number) ? builtIn : found;
}

// Replaces each built-in text by its numbered entry of the language file;
// an entry the file lacks leaves the built-in text.
inline void takeLanguageEntries(const std::function<QString(int number)> &entry,
                                std::initializer_list<std::pair<int, QString *>> texts)
{
    for (const auto &[number, text] : texts) {
        const QString found = entry(number);
        if (!isMissingEntry(found, number)) *text = found;
    }
}

}  // namespace core
