// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TQuestionImport.h"

#include "TExplainedListReader.h"
#include "TFigureConverter.h"
#include "TFigureIdentity.h"
#include "TImportNumbers.h"
#include "TImportTopics.h"
#include "TOfficialListReader.h"
#include "TSheetReader.h"
#include "TStatementKey.h"
#include "bank/TBankFile2.h"
#include "bank/TDbFileWriter.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SameFile.h"
#include "platform/core/SystemError.h"
#include "platform/core/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace
{

// Bounds on what is read whole: far above any real list, sheet or figure.
constexpr uint64_t MAXSOURCEBYTES = uint64_t(256) << 20;
constexpr uint64_t MAXFIGUREBYTES = uint64_t(64) << 20;
// How often a long figure lets the progress (and its Annulla) have a word.
constexpr int IDLESTEPMS = 100;
// Records written per step of the progress.
constexpr std::size_t RECORDSPERSTEP = 32;

struct TCancelled
{
};

std::string ReadFault(const TFileBytes& File)
{
    if (File.Fault == TFileFault::NotRegular)
        return NOTREGULARFILEITALIAN;
    if (File.Fault != TFileFault::None)
        return SystemErrorItalian(File.nErrno);
    return "file troppo grande";
}

// A file written by the import must not be one it reads, nor the other file it writes: the bank
// would replace the list it came from, or the withdrawn numbers the earlier bank. The earlier bank
// may be the output: it is read whole before the output replaces it.
void RequireDistinctFiles(const TImportOptions& Options)
{
    struct TRole
    {
        const std::filesystem::path* pPath;
        const char* szRole;
    };
    const TRole outputs[] = {
        {&Options.Output, "il database da scrivere"},
        {Options.Withdrawn ? &*Options.Withdrawn : nullptr, "l'elenco dei numeri ritirati (--withdrawn)"}};
    const TRole inputs[] = {
        {&Options.Source, "il file da importare"},
        {Options.NumbersFrom ? &*Options.NumbersFrom : nullptr, "il database precedente (--numbers-from)"},
        {Options.Topics ? &*Options.Topics : nullptr, "la tabella degli argomenti (--topics)"},
        {Options.Withdrawn ? &*Options.Withdrawn : nullptr, "l'elenco dei numeri ritirati (--withdrawn)"}};
    for (const TRole& output : outputs)
        for (const TRole& input : inputs)
        {
            if (!output.pPath || !input.pPath || output.pPath == input.pPath)
                continue;
            if (output.pPath == &Options.Output &&
                input.pPath == (Options.NumbersFrom ? &*Options.NumbersFrom : nullptr))
                continue;
            if (SameFile(*output.pPath, *input.pPath))
                throw Exception(PathText(*output.pPath) + ": lo stesso file \u00E8 " + output.szRole + " e " +
                                input.szRole + ": nulla \u00E8 stato scritto");
        }
}

// A file's content before the import replaces it, to be put back when a later step fails.
class TEarlierFile
{
public:
    static TEarlierFile Read(const std::filesystem::path& Path)
    {
        TEarlierFile earlier;
        earlier.m_Path = ResolvedName(Path);
        const TFileBytes file = ReadRegularFile(earlier.m_Path, MAXSOURCEBYTES);
        earlier.m_bExisted = !(file.Fault == TFileFault::Open && file.nErrno == ENOENT);
        // What cannot be put back must not be replaced: the import stops before writing anything.
        if (earlier.m_bExisted && (file.Fault != TFileFault::None || file.bTooLarge))
            throw Exception(PathText(Path) + ": impossibile leggere il file: " + ReadFault(file));
        earlier.m_Bytes = file.Bytes;
        return earlier;
    }
    void PutBack() const noexcept
    {
        try
        {
            if (m_bExisted)
                WriteFileAtomically(m_Path, m_Bytes);
            else
                std::filesystem::remove(m_Path);
        }
        catch (...)
        {
            // The failure being reported is the bank's; this one cannot be helped.
        }
    }

private:
    std::filesystem::path m_Path;
    bool m_bExisted = false;
    std::string m_Bytes;
};

// A question database starts with its signature in UTF-16, letter case aside as the program reads it.
bool IsBank(std::string_view Bytes)
{
    if (TBankFile2::HasMagic(Bytes))
        return true;
    constexpr std::size_t NCHARS = 16;
    if (Bytes.size() < NCHARS * 2)
        return false;
    for (std::size_t i = 0; i < NCHARS; ++i)
    {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (Bytes[2 * i + 1] != '\0' || lower(Bytes[2 * i]) != lower(DBSIGNATURE[i]))
            return false;
    }
    return true;
}

// A message escaped and cut to a length a terminal line or a message box can show.
std::string BoundedMessage(const std::string& Message)
{
    constexpr std::size_t MAXMESSAGEBYTES = 2000;
    std::string text = EscapedText(Message);
    if (text.size() <= MAXMESSAGEBYTES)
        return text;
    std::size_t n = MAXMESSAGEBYTES;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n) + "\u2026";
}

// A record to be: what it says and where its picture comes from.
struct TPlannedRecord
{
    std::size_t nTopic = 0; // 0-based
    int32_t nGroup = 0;     // 1-based within the topic, 0 none
    std::u16string Question;
    std::array<std::u16string, DBANSWERS> Answers;
    std::array<bool, DBANSWERS> bCorrect{};
    int nFigure = -1; // index of the converted figure, -1 none
    std::optional<int32_t> nNumber;
    std::u16string Official, Explanation;
    std::u16string TranslationLanguage, TranslationQuestion, TranslationExplanation;
};

// What a statement of the source says beside its text goes with it into its record.
void TakeNotes(const TImportEntry& Entry, TPlannedRecord& Record)
{
    Utf8ToUtf16(Entry.Official, Record.Official);
    Record.Explanation = Entry.Explanation;
    Utf8ToUtf16(Entry.TranslationLanguage, Record.TranslationLanguage);
    Record.TranslationQuestion = Entry.TranslationQuestion;
    Record.TranslationExplanation = Entry.TranslationExplanation;
}

class TImportRun
{
public:
    TImportRun(const TImportOptions& Options, const TImportProgressFunction& Progress)
        : m_Options(Options), m_Progress(Progress)
    {
    }
    TImportSummary Run();

private:
    void Step();
    bool KeepGoing();
    void ConvertFigures();
    void PlanRecords(const std::vector<std::size_t>& TopicOfChapter);
    void Write(const std::vector<std::string>& TopicNames);
    std::filesystem::path FigurePath(const TImportEntry& Entry) const;
    std::filesystem::path InsideFolder(const TImportEntry& Entry, const std::filesystem::path& Path) const;

    const TImportOptions& m_Options;
    const TImportProgressFunction& m_Progress;
    TImportSource m_Source;
    TImportSummary m_Summary;
    std::size_t m_nDone = 0, m_nTotal = 1;
    std::chrono::steady_clock::time_point m_LastProgress = std::chrono::steady_clock::now();
    std::vector<TFigureConverter::TFigure> m_Figures;    // converted pictures
    std::vector<TFigureSignature> m_Signatures;          // each figure as a picture
    std::vector<std::vector<std::string>> m_TopicGroups; // per topic, its groups' names in order
    std::vector<int> m_EntryFigure;                      // per entry: its figure's index or -1
    std::vector<TPlannedRecord> m_Records;
    TImportNumbers m_Numbers;
};

bool TImportRun::KeepGoing()
{
    // Inside a figure the progress does not move, but a cancel must still be heard; asked at most
    // every IDLESTEPMS, so that a figure that converts at once costs nothing.
    const auto now = std::chrono::steady_clock::now();
    if (!m_Progress || now - m_LastProgress < std::chrono::milliseconds(IDLESTEPMS))
        return true;
    m_LastProgress = now;
    return m_Progress(m_nDone, m_nTotal);
}

void TImportRun::Step()
{
    m_LastProgress = std::chrono::steady_clock::now();
    ++m_nDone;
    if (m_Progress && !m_Progress(m_nDone, m_nTotal))
        throw TCancelled();
}

std::filesystem::path TImportRun::FigurePath(const TImportEntry& Entry) const
{
    // The public lists write "/img/1.png" for a file beside the list: a leading slash means the list's folder.
    std::string name = Entry.Figure;
    name.erase(0, name.find_first_not_of("/\\"));
    const std::filesystem::path relative = PathFromText(name).lexically_normal();
    // A list may only name figures in its own folder: a list from elsewhere must not pull any
    // other file of the user's into a bank.
    if (relative.is_absolute() || relative.has_root_name() || relative.empty() || *relative.begin() == "..")
        m_Source.Fail(Entry.Place, "figura " + QuotedInput(Entry.Figure) + ": fuori dalla cartella dell'elenco");
    return m_Source.Folder / relative;
}

std::filesystem::path TImportRun::InsideFolder(const TImportEntry& Entry, const std::filesystem::path& Path) const
{
    // Nor may a link, to a file or to a folder on the way, lead out of it. What does not exist is
    // left for the read to report.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(Path, ec);
    if (ec)
        return Path;
    const std::filesystem::path folder = std::filesystem::canonical(m_Source.Folder, ec);
    if (ec)
        return Path;
    const std::filesystem::path relative = real.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == ".." || relative.is_absolute())
        m_Source.Fail(Entry.Place, "figura " + QuotedInput(Entry.Figure) +
                                       ": un collegamento porta fuori dalla cartella dell'elenco");
    return real;
}

void TImportRun::ConvertFigures()
{
    TFigureConverter converter;
    m_EntryFigure.assign(m_Source.Entries.size(), -1);
    std::vector<std::size_t> firstUse;
    std::map<std::string, std::size_t> slot;
    for (std::size_t e = 0; e < m_Source.Entries.size(); ++e)
        if (!m_Source.Entries[e].Figure.empty())
        {
            const std::string key = PathText(FigurePath(m_Source.Entries[e]));
            if (slot.emplace(key, firstUse.size()).second)
                firstUse.push_back(e);
        }
    m_nTotal = 1 + firstUse.size() + (m_Source.Entries.size() + RECORDSPERSTEP - 1) / RECORDSPERSTEP;

    std::vector<int> figureOfSlot(firstUse.size(), -1);
    std::vector<std::string> skipReason(firstUse.size());
    for (std::size_t f = 0; f < firstUse.size(); ++f)
    {
        const TImportEntry& entry = m_Source.Entries[firstUse[f]];
        const std::filesystem::path path = FigurePath(entry);
        std::string error;
        const TFileBytes file = ReadRegularFile(InsideFolder(entry, path), MAXFIGUREBYTES);
        if (file.Fault != TFileFault::None || file.bTooLarge)
            error = "impossibile leggere " + PathText(path) + ": " + ReadFault(file);
        else
            try
            {
                m_Figures.push_back(converter.ConvertLarge(file.Bytes, [this] { return KeepGoing(); }));
                // As the next edition's import will see it: from the bytes the bank keeps.
                m_Signatures.push_back(TFigureSignature::OfJpeg(m_Figures.back().Jpeg));
                figureOfSlot[f] = static_cast<int>(m_Figures.size() - 1);
            }
            catch (const EInvalidGraphic& e)
            {
                error = e.Message();
            }
            catch (const TConversionCancelled&)
            {
                throw TCancelled();
            }
        if (!error.empty())
        {
            if (!m_Options.bSkipMissingPictures)
                m_Source.Fail(entry.Place, "figura " + QuotedInput(entry.Figure) + ": " + error);
            skipReason[f] = EscapedText("figura " + QuotedInput(entry.Figure) + ": " + error);
        }
        Step();
    }
    for (std::size_t e = 0; e < m_Source.Entries.size(); ++e)
        if (!m_Source.Entries[e].Figure.empty())
        {
            const std::size_t f = slot.at(PathText(FigurePath(m_Source.Entries[e])));
            m_EntryFigure[e] = figureOfSlot[f];
            if (figureOfSlot[f] < 0)
                m_Summary.Skipped.push_back(
                    EscapedText(PathText(m_Source.FileName) + ": " + m_Source.Entries[e].Place + ": " + skipReason[f]));
        }
    m_Summary.nFigures = m_Figures.size();
}

void TImportRun::PlanRecords(const std::vector<std::size_t>& TopicOfChapter)
{
    const bool bGroups = m_Options.Layout == TImportLayout::Groups;
    const auto& entries = m_Source.Entries;
    // Groups keep their chapter's order; chapters merged into one topic bring their groups along.
    std::map<std::pair<std::size_t, std::size_t>, int32_t> groupOf;
    m_TopicGroups.assign(
        TopicOfChapter.empty() ? 0 : *std::max_element(TopicOfChapter.begin(), TopicOfChapter.end()) + 1, {});
    const auto groupId = [&](const TImportEntry& Entry) -> int32_t
    {
        if (Entry.nGroup >= m_Source.Groups.size())
            return 0;
        const std::size_t nTopic = TopicOfChapter[Entry.nChapter];
        const auto [it, bNew] = groupOf.emplace(std::make_pair(nTopic, Entry.nGroup), 0);
        if (bNew)
        {
            m_TopicGroups[nTopic].push_back(m_Source.Groups[Entry.nGroup]);
            it->second = static_cast<int32_t>(m_TopicGroups[nTopic].size());
        }
        return it->second;
    };
    for (std::size_t e = 0; e < entries.size();)
    {
        const TImportEntry& entry = entries[e];
        TPlannedRecord record;
        record.nTopic = TopicOfChapter[entry.nChapter];
        record.nGroup = groupId(entry);
        record.nFigure = m_EntryFigure[e];
        record.nNumber = entry.nNumber;
        if (!entry.bStatement)
        {
            record.Question = entry.Question;
            record.Answers = entry.Answers;
            record.bCorrect = entry.bCorrect;
            TakeNotes(entry, record);
            ++e;
        }
        else if (!bGroups)
        {
            record.Question = entry.Question;
            record.Answers[0] = IMPORTTRUE;
            record.Answers[1] = IMPORTFALSE;
            record.bCorrect[entry.bTrue ? 0 : 1] = true;
            TakeNotes(entry, record);
            ++e;
        }
        else
        {
            // A run: consecutive statements of one group under one figure (or none), three to a card.
            record.Question = IMPORTGROUPQUESTION;
            for (std::size_t k = 0; k < 3 && e < entries.size(); ++k, ++e)
            {
                if (k > 0 && (entries[e].nGroup != entry.nGroup || entries[e].Figure != entry.Figure))
                    break;
                record.Answers[k] = entries[e].Question;
                record.bCorrect[k] = entries[e].bTrue;
                // A card of three statements explains each by its place on the card.
                if (!entries[e].Explanation.empty())
                    record.Explanation += (record.Explanation.empty() ? u"" : u"\n") +
                                          std::u16string(1, static_cast<char16_t>(u'1' + k)) + u". " +
                                          entries[e].Explanation;
            }
        }
        m_Summary.nPictures += record.nFigure >= 0;
        m_Records.push_back(std::move(record));
    }
    m_Summary.nRecords = m_Records.size();
}

void TImportRun::Write(const std::vector<std::string>& TopicNames)
{
    TImportNumbers& numbers = m_Numbers;
    // Recount the steps now that the records are known.
    m_nTotal = m_nDone + (m_Records.size() + RECORDSPERSTEP - 1) / RECORDSPERSTEP;

    // The second format: any number of chapters, texts of any length, each figure once.
    TBankFile2::TContent content;
    for (std::size_t k = 0; k < TopicNames.size(); ++k)
    {
        TBankFile2::TContent::TChapter chapter;
        Utf8ToUtf16(TopicNames[k], chapter.Name);
        if (k < m_TopicGroups.size())
            for (const std::string& group : m_TopicGroups[k])
            {
                std::u16string name;
                Utf8ToUtf16(group, name);
                chapter.Groups.push_back(std::move(name));
            }
        content.Chapters.push_back(std::move(chapter));
    }
    for (TFigureConverter::TFigure& figure : m_Figures)
        content.Figures.push_back({std::move(figure.Jpeg), figure.nWidth, figure.nHeight});
    Utf8ToUtf16(m_Source.Credit, content.Credit);
    // What each figure's statements say, for pairing the figures with an earlier bank's.
    const auto viewOf = [](const TPlannedRecord& Planned)
    {
        TQuestion view;
        view.Question = Planned.Question;
        for (int a = 0; a < DBANSWERS; ++a)
        {
            view.Answers[static_cast<std::size_t>(a)] = Planned.Answers[static_cast<std::size_t>(a)];
            view.bCorrect[static_cast<std::size_t>(a)] = Planned.bCorrect[static_cast<std::size_t>(a)] ? 1 : 0;
        }
        return view;
    };
    {
        std::vector<std::set<std::string>> keysOfFigure(m_Signatures.size());
        for (const TPlannedRecord& planned : m_Records)
            if (planned.nFigure >= 0)
                keysOfFigure[static_cast<std::size_t>(planned.nFigure)].insert(TStatementKey::TextKey(viewOf(planned)));
        numbers.MatchFigures(m_Signatures, keysOfFigure);
    }
    content.Statements.reserve(m_Records.size());
    for (std::size_t first = 0; first < m_Records.size(); first += RECORDSPERSTEP)
    {
        const std::size_t nCount = std::min(RECORDSPERSTEP, m_Records.size() - first);
        for (std::size_t i = 0; i < nCount; ++i)
        {
            const TPlannedRecord& planned = m_Records[first + i];
            TBankFile2::TContent::TStatement statement;
            statement.nTopicId = static_cast<int32_t>(planned.nTopic + 1);
            statement.nGroupId = planned.nGroup;
            statement.Question = planned.Question;
            statement.Answers = planned.Answers;
            for (int a = 0; a < DBANSWERS; ++a)
                statement.bCorrect[static_cast<std::size_t>(a)] = planned.bCorrect[static_cast<std::size_t>(a)] ? 1 : 0;
            statement.nFigure = planned.nFigure;
            statement.OfficialNumber = planned.Official;
            statement.Explanation = planned.Explanation;
            statement.TranslationLanguage = planned.TranslationLanguage;
            statement.TranslationQuestion = planned.TranslationQuestion;
            statement.TranslationExplanation = planned.TranslationExplanation;
            // The statement as the numbers compare it: its texts, its right answers, its figure.
            const TQuestion view = viewOf(planned);
            const TFigureSignature* pFigure =
                planned.nFigure >= 0 ? &m_Signatures[static_cast<std::size_t>(planned.nFigure)] : nullptr;
            if (planned.nNumber)
            {
                statement.nId = *planned.nNumber;
                statement.Identity = numbers.NewIdentity(view, pFigure);
            }
            else
            {
                const TImportNumbers::TNumbered numbered = numbers.NumberFor(view, planned.nFigure, pFigure);
                statement.nId = numbered.nNumber;
                statement.Identity = numbered.Identity;
            }
            content.Statements.push_back(std::move(statement));
        }
        Step();
    }
    TAtomicFile bank(m_Options.Output);
    {
        const std::string bytes = TBankFile2::Bytes(content);
        bank.Write(bytes.data(), bytes.size());
    }

    const std::vector<int32_t> withdrawn = numbers.Withdrawn();
    m_Summary.bNumbersFrom = m_Options.NumbersFrom.has_value();
    m_Summary.nKept = numbers.Kept();
    m_Summary.nNew = numbers.New();
    m_Summary.nWithdrawn = withdrawn.size();
    if (!m_Options.Withdrawn)
    {
        bank.Commit();
        return;
    }
    // The withdrawn numbers go in first: while the earlier bank stands they can be made again, by
    // the same import; once it is replaced they could not. Should the bank then fail, the earlier
    // list is put back, so that a reported failure leaves both files as they were.
    std::string lines;
    for (const int32_t n : withdrawn)
        lines += std::to_string(n) + "\n";
    const TEarlierFile earlier = TEarlierFile::Read(*m_Options.Withdrawn);
    TAtomicFile withdrawnFile(*m_Options.Withdrawn);
    withdrawnFile.Write(lines.data(), lines.size());
    withdrawnFile.Commit();
    try
    {
        bank.Commit();
    }
    catch (...)
    {
        earlier.PutBack();
        throw;
    }
}

TImportSummary TImportRun::Run()
{
    if (m_Options.Withdrawn && !m_Options.NumbersFrom)
        throw Exception("--withdrawn richiede --numbers-from: senza un database precedente nessun numero è ritirato");
    RequireDistinctFiles(m_Options);
    m_Source = TQuestionImport::ReadSource(m_Options.Source);
    Step();
    if (!m_Source.bOfficialList && m_Options.Layout == TImportLayout::Groups)
        m_Source.Fail("", "il formato a gruppi vale solo per l'elenco ufficiale in JSON, non per un foglio");
    if (m_Options.NumbersFrom)
        for (const TImportEntry& entry : m_Source.Entries)
            if (entry.nNumber)
                m_Source.Fail("", "il foglio ha la colonna \"numero\": i numeri non si prendono da un altro database");

    // The earlier bank is read first, so that a wrong name stops the import before any figure is converted.
    if (m_Options.NumbersFrom)
        m_Numbers = TImportNumbers(*m_Options.NumbersFrom);
    TImportTopics topics;
    if (m_Options.Topics)
        topics.LoadFile(*m_Options.Topics);
    std::vector<bool> bUsed(m_Source.Chapters.size(), false);
    for (const TImportEntry& entry : m_Source.Entries)
        bUsed[entry.nChapter] = true;
    TImportTopics::TAssignment assignment;
    try
    {
        assignment = topics.Assign(m_Source.Chapters, bUsed, m_Source.bOfficialList);
    }
    catch (const Exception& e)
    {
        m_Source.Fail("", e.Message());
    }

    m_Summary.nStatements = m_Source.Entries.size();
    m_Summary.bQuestions = !m_Source.Entries.front().bStatement;
    m_Summary.bWindows1252 = m_Source.bWindows1252;
    m_Summary.nChapters = m_Source.Chapters.size();
    m_Summary.nTopics = assignment.Names.size();
    ConvertFigures();
    PlanRecords(assignment.TopicOfChapter);
    Write(assignment.Names);
    return m_Summary;
}

} // namespace

std::string TImportSummary::SummaryLine() const
{
    // A sheet of questions has no chapters: its "argomento" column names the topics.
    const std::string what =
        bQuestions ? std::to_string(nStatements) + " questions"
                   : std::to_string(nStatements) + " statements in " + std::to_string(nChapters) + " chapters";
    return "imported " + what + ": " + std::to_string(nRecords) + " records, " + std::to_string(nTopics) + " topics, " +
           std::to_string(nPictures) + " pictures (" + std::to_string(nFigures) + " figures)" +
           (bWindows1252 ? ", read as Windows-1252" : "");
}

bool TQuestionImport::SameFile(const std::filesystem::path& A, const std::filesystem::path& B)
{
    return ::SameFile(A, B);
}

TImportSource TQuestionImport::ReadSource(const std::filesystem::path& FileName)
{
    TImportSource source;
    source.FileName = FileName;
    source.Folder = FileName.has_parent_path() ? FileName.parent_path() : std::filesystem::path(".");
    const TFileBytes file = ReadRegularFile(FileName, MAXSOURCEBYTES);
    if (file.Fault != TFileFault::None || file.bTooLarge)
        source.Fail("", "impossibile leggere il file: " + ReadFault(file));
    std::string_view bytes = file.Bytes;
    std::string_view rest = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
    const std::size_t nFirst = rest.find_first_not_of(" \t\r\n");
    if (nFirst == std::string_view::npos)
        source.Fail("", "il file è vuoto");
    // Files that are no source at all are named for what they are, before a reader misreads them.
    if (IsBank(bytes))
        source.Fail("",
                    "è un database di domande di Brivola (.db), non un elenco da importare: si apre, non si importa");
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF" ||
        (bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0')))
        source.Fail("", "il file è in UTF-16 (il \"Testo Unicode\" di Excel): salvarlo come CSV UTF-8 o CSV "
                        "(separato da punto e virgola)");
    // JSON opens with a brace or a bracket; a sheet's header line never does. The official list is an
    // object of chapters, the explained list an array of figure groups.
    if (rest[nFirst] == '{')
        TOfficialListReader::Read(bytes, source);
    else if (rest[nFirst] == '[')
        TExplainedListReader::Read(bytes, source);
    else
        TSheetReader::Read(bytes, source);
    return source;
}

std::optional<TImportSummary> TQuestionImport::Run(const TImportOptions& Options,
                                                   const TImportProgressFunction& Progress)
{
    try
    {
        return TImportRun(Options, Progress).Run();
    }
    catch (const TCancelled&)
    {
        return std::nullopt;
    }
    // Every message in the user's words and safe to print: a system error in Italian, like the
    // import's own; control characters from a name escaped; a bounded length.
    catch (const ESystemFileError& e)
    {
        throw EFileError(BoundedMessage(e.FileName() + ": " + FileErrorItalian(e)));
    }
    catch (const EFileChangedError& e)
    {
        throw EFileError(BoundedMessage(e.Message()));
    }
    catch (const Exception& e)
    {
        throw Exception(BoundedMessage(e.Message()));
    }
}
