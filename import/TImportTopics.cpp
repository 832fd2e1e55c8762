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

// The official list's chapters under the names the ministry's syllabus gives them, each a topic of
// its own: a candidate studies them chapter by chapter. A table read with --topics may merge them.
const std::pair<const char*, const char*> BUILTINTOPICS[] = {
    {"definizioni-generali-doveri-strada", "Definizioni generali e doveri nell'uso della strada"},
    {"segnali-pericolo", "Segnali di pericolo"},
    {"segnali-divieto", "Segnali di divieto"},
    {"segnali-obbligo", "Segnali di obbligo"},
    {"segnali-precedenza", "Segnali di precedenza"},
    {"segnaletica-orizzontale-ostacoli", "Segnaletica orizzontale e segni sugli ostacoli"},
    {"semafori-vigili", "Segnalazioni semaforiche e degli agenti del traffico"},
    {"segnali-indicazione", "Segnali di indicazione"},
    {"segnali-complementari-cantiere", "Segnali complementari, segnali temporanei e di cantiere"},
    {"pannelli-integrativi", "Pannelli integrativi dei segnali"},
    {"limiti-di-velocita", "Limiti di velocità, pericolo e intralcio alla circolazione"},
    {"distanza-di-sicurezza", "Distanza di sicurezza"},
    {"norme-di-circolazione", "Norme sulla circolazione dei veicoli"},
    {"precedenza-incroci", "Esempi di precedenza (incroci)"},
    {"sorpasso", "Norme sul sorpasso"},
    {"fermata-sosta-arresto", "Fermata, sosta, arresto e partenza"},
    {"norme-varie-autostrade-pannelli", "Norme varie: autostrade, traino dei veicoli in avaria, pannelli sui veicoli"},
    {"luci-dispositivi-acustici", "Uso delle luci e dei dispositivi acustici, spie e simboli"},
    {"cinture-casco-sicurezza", "Cinture di sicurezza, casco e sistemi di ritenuta"},
    {"patente-punti-documenti", "Patenti di guida, punti, documenti di circolazione e obblighi verso gli agenti"},
    {"responsabilita-civile-penale-e-assicurazione", "Responsabilità civile, penale e amministrativa, assicurazione"},
    {"incidenti-stradali-comportamenti", "Incidenti stradali e comportamenti in caso di incidente"},
    {"alcool-droga-primo-soccorso", "Alcol, droghe, farmaci e primo soccorso"},
    {"consumi-ambiente-inquinamento", "Limitazione dei consumi, rispetto dell'ambiente e inquinamento"},
    {"elementi-veicolo-manutenzione-comportamenti",
     "Elementi del veicolo, manutenzione, stabilità e tenuta di strada, comportamenti di guida"},
};

} // namespace

// Seeds the same map that LoadFile writes to, so a table file need only list the chapters it
// renames; the others keep their built-in name.
TImportTopics::TImportTopics()
{
    for (const auto& [szSlug, szName] : BUILTINTOPICS)
        m_Table[szSlug] = szName;
}

// Lists the built-in array in its own order and not m_Table, so chapters that only a table file
// names do not appear here.
std::vector<std::string> TImportTopics::KnownChapters()
{
    std::vector<std::string> slugs;
    for (const auto& [szSlug, szName] : BUILTINTOPICS)
        slugs.emplace_back(szSlug);
    return slugs;
}

// The fallback Assign uses for a slug m_Table lacks: "guida-in_gruppo" becomes "Guida in gruppo".
std::string TImportTopics::NameFromSlug(const std::string& Slug)
{
    std::string name = Slug;
    for (char& c : name)
        if (c == '-' || c == '_')
            c = ' ';
    // Only an ASCII letter is raised; the lead byte of an accented UTF-8 letter lies outside a to
    // z and stays intact.
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// Rows enter m_Table as they are read, so when Fail throws on a bad row the ones before it are
// already in force.
void TImportTopics::LoadFile(const std::filesystem::path& FileName)
{
    // Carries nothing but the file name, which Fail and CheckFieldText need to build their
    // messages.
    TImportSource file;
    file.FileName = FileName;
    const TFileBytes bytes = ReadRegularFile(FileName, 1 << 20);
    if (bytes.Fault != TFileFault::None)
        file.Fail("", "impossibile leggere il file: " + (bytes.Fault == TFileFault::NotRegular
                                                             ? std::string(NOTREGULARFILEITALIAN)
                                                             : SystemErrorItalian(bytes.nErrno)));
    if (bytes.bTooLarge)
        file.Fail("", "file troppo grande per una tabella degli argomenti");
    // text and each line are views into bytes, which must therefore outlive the loop; m_Table
    // receives copies.
    std::string_view text = bytes.Bytes;
    // A byte order mark left in place would become part of the first chapter's key, or hide a
    // leading '#'.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int nLine = 0;
    while (!text.empty())
    {
        ++nLine;
        const std::size_t nEnd = text.find('\n');
        std::string_view line = text.substr(0, nEnd);
        // The last line may lack a newline: nEnd is then npos, and npos + 1 would wrap to 0,
        // remove nothing and loop forever.
        text.remove_prefix(nEnd == std::string_view::npos ? text.size() : nEnd + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The blank test comes first because line[0] needs a non-empty line. A '#' counts as a
        // comment only in the first column, and skipped lines still count in nLine.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#')
            continue;
        const std::string place = "riga " + std::to_string(nLine);
        const std::size_t nTab = line.find('\t');
        // Only the first tab separates, so later ones stay in the name. A tab at either end means
        // an empty chapter or an empty name.
        if (nTab == std::string_view::npos || nTab == 0 || nTab + 1 == line.size())
            file.Fail(place, "attesa una riga \"capitolo<TAB>nome dell'argomento\"");
        std::u16string name;
        // The UTF-16 copy serves only for the checks; the table keeps the UTF-8 bytes.
        if (!Utf8ToUtf16(line.substr(nTab + 1), name))
            file.Fail(place, "testo non in UTF-8");
        CheckFieldText(file, place, "nome dell'argomento", name);
        // Overwrites, so the last row for a chapter wins. Giving two chapters the same name is
        // what merges them in Assign.
        m_Table[std::string(line.substr(0, nTab))] = std::string(line.substr(nTab + 1));
    }
}

// Topics are numbered by first appearance among the used chapters. With four chapters named X,
// unused, Y, X, Names is {X, Y} and TopicOfChapter is {0, 0, 1, 0}. bUsed must be at least as long
// as Chapters.
TImportTopics::TAssignment TImportTopics::Assign(const std::vector<std::string>& Chapters,
                                                 const std::vector<bool>& bUsed, bool bMapSlugs) const
{
    TAssignment out;
    out.TopicOfChapter.assign(Chapters.size(), 0);
    std::map<std::string, std::size_t> indexOfName;
    for (std::size_t c = 0; c < Chapters.size(); ++c)
    {
        // An unused chapter creates no topic and keeps index 0, which is also the first topic's:
        // only bUsed tells them apart.
        if (!bUsed[c])
            continue;
        std::string name = Chapters[c];
        if (bMapSlugs)
        {
            const auto it = m_Table.find(Chapters[c]);
            name = it != m_Table.end() ? it->second : NameFromSlug(Chapters[c]);
        }
        // emplace leaves an existing entry alone, so a repeated name yields its earlier index.
        // Names are compared byte for byte: a difference in case makes two topics.
        const auto [it, bNew] = indexOfName.emplace(name, out.Names.size());
        if (bNew)
            out.Names.push_back(name);
        out.TopicOfChapter[c] = it->second;
    }
    return out;
}
