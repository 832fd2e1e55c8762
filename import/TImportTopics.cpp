// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TImportTopics.h"

#include "TImportSource.h"
#include "bank/commdefs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"
#include "platform/core/Utf8.h"

namespace
{

// The chapters of the official list in fifteen topics: the sign chapters stay apart, since a
// candidate drills them one by one; related rules chapters share a topic. One slot is left for
// a chapter that a later list may add.
const std::pair<const char*, const char*> BUILTINTOPICS[] = {
    {"definizioni-generali-doveri-strada", "Definizioni generali e doveri sulla strada"},
    {"segnali-pericolo", "Segnali di pericolo"},
    {"segnali-divieto", "Segnali di divieto"},
    {"segnali-obbligo", "Segnali di obbligo"},
    {"segnali-precedenza", "Segnali di precedenza"},
    {"segnaletica-orizzontale-ostacoli", "Segnaletica orizzontale, semafori e agenti"},
    {"semafori-vigili", "Segnaletica orizzontale, semafori e agenti"},
    {"segnali-indicazione", "Segnali di indicazione"},
    {"segnali-complementari-cantiere", "Segnali complementari e pannelli integrativi"},
    {"pannelli-integrativi", "Segnali complementari e pannelli integrativi"},
    {"limiti-di-velocita", "Velocità e distanza di sicurezza"},
    {"distanza-di-sicurezza", "Velocità e distanza di sicurezza"},
    {"norme-di-circolazione", "Circolazione, precedenza e sorpasso"},
    {"precedenza-incroci", "Circolazione, precedenza e sorpasso"},
    {"sorpasso", "Circolazione, precedenza e sorpasso"},
    {"fermata-sosta-arresto", "Fermata, sosta, autostrade e norme varie"},
    {"norme-varie-autostrade-pannelli", "Fermata, sosta, autostrade e norme varie"},
    {"luci-dispositivi-acustici", "Luci, dispositivi acustici, cinture e casco"},
    {"cinture-casco-sicurezza", "Luci, dispositivi acustici, cinture e casco"},
    {"patente-punti-documenti", "Patente, documenti, responsabilità e assicurazione"},
    {"responsabilita-civile-penale-e-assicurazione", "Patente, documenti, responsabilità e assicurazione"},
    {"incidenti-stradali-comportamenti", "Incidenti, alcol, droghe e primo soccorso"},
    {"alcool-droga-primo-soccorso", "Incidenti, alcol, droghe e primo soccorso"},
    {"consumi-ambiente-inquinamento", "Veicolo, manutenzione, consumi e ambiente"},
    {"elementi-veicolo-manutenzione-comportamenti", "Veicolo, manutenzione, consumi e ambiente"},
};

} // namespace

TImportTopics::TImportTopics()
{
    for (const auto& [szSlug, szName] : BUILTINTOPICS)
        m_Table[szSlug] = szName;
}

std::vector<std::string> TImportTopics::KnownChapters()
{
    std::vector<std::string> slugs;
    for (const auto& [szSlug, szName] : BUILTINTOPICS)
        slugs.emplace_back(szSlug);
    return slugs;
}

std::string TImportTopics::NameFromSlug(const std::string& Slug)
{
    std::string name = Slug;
    for (char& c : name)
        if (c == '-' || c == '_')
            c = ' ';
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

void TImportTopics::LoadFile(const std::filesystem::path& FileName)
{
    TImportSource file;
    file.FileName = FileName;
    const TFileBytes bytes = ReadRegularFile(FileName, 1 << 20);
    if (bytes.Fault != TFileFault::None)
        file.Fail("", "impossibile leggere il file: " + (bytes.Fault == TFileFault::NotRegular
                                                             ? std::string(NOTREGULARFILEITALIAN)
                                                             : SystemErrorItalian(bytes.nErrno)));
    if (bytes.bTooLarge)
        file.Fail("", "file troppo grande per una tabella degli argomenti");
    std::string_view text = bytes.Bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int nLine = 0;
    while (!text.empty())
    {
        ++nLine;
        const std::size_t nEnd = text.find('\n');
        std::string_view line = text.substr(0, nEnd);
        text.remove_prefix(nEnd == std::string_view::npos ? text.size() : nEnd + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#')
            continue;
        const std::string place = "riga " + std::to_string(nLine);
        const std::size_t nTab = line.find('\t');
        if (nTab == std::string_view::npos || nTab == 0 || nTab + 1 == line.size())
            file.Fail(place, "attesa una riga \"capitolo<TAB>nome dell'argomento\"");
        std::u16string name;
        if (!Utf8ToUtf16(line.substr(nTab + 1), name))
            file.Fail(place, "testo non in UTF-8");
        CheckFieldText(file, place, "nome dell'argomento", name);
        m_Table[std::string(line.substr(0, nTab))] = std::string(line.substr(nTab + 1));
    }
}

TImportTopics::TAssignment TImportTopics::Assign(const std::vector<std::string>& Chapters,
                                                 const std::vector<bool>& bUsed, bool bMapSlugs) const
{
    TAssignment out;
    out.TopicOfChapter.assign(Chapters.size(), 0);
    std::map<std::string, std::size_t> indexOfName;
    std::vector<std::string> homeless;
    for (std::size_t c = 0; c < Chapters.size(); ++c)
    {
        if (!bUsed[c])
            continue;
        std::string name = Chapters[c];
        if (bMapSlugs)
        {
            const auto it = m_Table.find(Chapters[c]);
            name = it != m_Table.end() ? it->second : NameFromSlug(Chapters[c]);
        }
        const auto [it, bNew] = indexOfName.emplace(name, out.Names.size());
        if (bNew)
        {
            if (out.Names.size() >= static_cast<std::size_t>(DBMAXTOPICS))
            {
                homeless.push_back(Chapters[c]);
                indexOfName.erase(it);
                continue;
            }
            out.Names.push_back(name);
        }
        out.TopicOfChapter[c] = it->second;
    }
    if (!homeless.empty())
    {
        std::string list;
        for (const std::string& chapter : homeless)
            list += (list.empty() ? "" : ", ") + ("\"" + chapter + "\"");
        throw Exception("più di " + std::to_string(DBMAXTOPICS) +
                        " argomenti: un database ne contiene al più 16; restano fuori i capitoli " + list +
                        (bMapSlugs ? " (unirli ad altri con --topics)" : ""));
    }
    return out;
}
