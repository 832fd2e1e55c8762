// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TQuestionImport.h"

#include "TFigureConverter.h"
#include "TImportNumbers.h"
#include "TImportTopics.h"
#include "TOfficialListReader.h"
#include "TSheetReader.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"

#include <cstring>
#include <map>
#include <memory>

namespace
{

// Bounds on what is read whole: far above any real list, sheet or figure.
constexpr uint64_t MAXSOURCEBYTES = uint64_t(256) << 20;
constexpr uint64_t MAXFIGUREBYTES = uint64_t(64) << 20;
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

// A record to be: what it says and where its picture comes from.
struct TPlannedRecord
{
    std::size_t nTopic = 0; // 0-based
    std::u16string Question;
    std::array<std::u16string, DBANSWERS> Answers;
    std::array<bool, DBANSWERS> bCorrect{};
    int nFigure = -1; // index of the converted figure, -1 none
    std::optional<int32_t> nNumber;
};

void PutText(char16_t* pField, std::u16string_view Text)
{
    std::memcpy(pField, Text.data(), Text.size() * sizeof(char16_t));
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
    void ConvertFigures();
    void PlanRecords(const std::vector<std::size_t>& TopicOfChapter);
    void Write(const std::vector<std::string>& TopicNames);
    std::filesystem::path FigurePath(const TImportEntry& Entry) const;

    const TImportOptions& m_Options;
    const TImportProgressFunction& m_Progress;
    TImportSource m_Source;
    TImportSummary m_Summary;
    std::size_t m_nDone = 0, m_nTotal = 1;
    std::vector<std::string> m_Figures; // converted pictures
    std::vector<int> m_EntryFigure;     // per entry: its figure's index or -1
    std::vector<TPlannedRecord> m_Records;
    TImportNumbers m_Numbers;
};

void TImportRun::Step()
{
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
        m_Source.Fail(Entry.Place, "figura \"" + Entry.Figure + "\": fuori dalla cartella dell'elenco");
    return m_Source.Folder / relative;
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
        const TFileBytes file = ReadRegularFile(path, MAXFIGUREBYTES);
        if (file.Fault != TFileFault::None || file.bTooLarge)
            error = "impossibile leggere " + PathText(path) + ": " + ReadFault(file);
        else
            try
            {
                m_Figures.push_back(converter.Convert(file.Bytes));
                figureOfSlot[f] = static_cast<int>(m_Figures.size() - 1);
            }
            catch (const EInvalidGraphic& e)
            {
                error = e.Message();
            }
        if (!error.empty())
        {
            if (!m_Options.bSkipMissingPictures)
                m_Source.Fail(entry.Place, "figura \"" + entry.Figure + "\": " + error);
            skipReason[f] = "figura \"" + entry.Figure + "\": " + error;
        }
        Step();
    }
    for (std::size_t e = 0; e < m_Source.Entries.size(); ++e)
        if (!m_Source.Entries[e].Figure.empty())
        {
            const std::size_t f = slot.at(PathText(FigurePath(m_Source.Entries[e])));
            m_EntryFigure[e] = figureOfSlot[f];
            if (figureOfSlot[f] < 0)
                m_Summary.Skipped.push_back(PathText(m_Source.FileName) + ": " + m_Source.Entries[e].Place + ": " +
                                            skipReason[f]);
        }
    m_Summary.nFigures = m_Figures.size();
}

void TImportRun::PlanRecords(const std::vector<std::size_t>& TopicOfChapter)
{
    const bool bGroups = m_Options.Layout == TImportLayout::Groups;
    const auto& entries = m_Source.Entries;
    for (std::size_t e = 0; e < entries.size();)
    {
        const TImportEntry& entry = entries[e];
        TPlannedRecord record;
        record.nTopic = TopicOfChapter[entry.nChapter];
        record.nFigure = m_EntryFigure[e];
        record.nNumber = entry.nNumber;
        if (!entry.bStatement)
        {
            record.Question = entry.Question;
            record.Answers = entry.Answers;
            record.bCorrect = entry.bCorrect;
            ++e;
        }
        else if (!bGroups)
        {
            record.Question = entry.Question;
            record.Answers[0] = IMPORTTRUE;
            record.Answers[1] = IMPORTFALSE;
            record.bCorrect[entry.bTrue ? 0 : 1] = true;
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

    auto pHeader = std::make_unique<TDBHeader>();
    std::memset(pHeader.get(), 0, sizeof(TDBHeader));
    PutText(pHeader->wszSignature, std::u16string(std::begin(DBSIGNATURE), std::end(DBSIGNATURE) - 1));
    pHeader->nRecords = static_cast<int32_t>(m_Records.size());
    pHeader->nTopics = static_cast<int32_t>(TopicNames.size());
    for (std::size_t k = 0; k < TopicNames.size(); ++k)
    {
        std::u16string name;
        Utf8ToUtf16(TopicNames[k], name);
        PutText(pHeader->wszTopicNames[k], name.substr(0, DBTEXTLENGTH));
    }

    TAtomicFile bank(m_Options.Output);
    bank.Write(pHeader.get(), sizeof(TDBHeader));
    std::vector<TDBRecord> batch(RECORDSPERSTEP);
    for (std::size_t first = 0; first < m_Records.size(); first += RECORDSPERSTEP)
    {
        const std::size_t nCount = std::min(RECORDSPERSTEP, m_Records.size() - first);
        std::memset(batch.data(), 0, nCount * sizeof(TDBRecord));
        for (std::size_t i = 0; i < nCount; ++i)
        {
            const TPlannedRecord& planned = m_Records[first + i];
            TDBRecord& record = batch[i];
            record.nTopicId = static_cast<int32_t>(planned.nTopic + 1);
            PutText(record.wszQuestion, planned.Question);
            for (int a = 0; a < DBANSWERS; ++a)
            {
                PutText(record.wszAnswer[a], planned.Answers[static_cast<std::size_t>(a)]);
                record.bCorrect[a] = planned.bCorrect[static_cast<std::size_t>(a)] ? 1 : 0;
            }
            if (planned.nFigure >= 0)
            {
                const std::string& picture = m_Figures[static_cast<std::size_t>(planned.nFigure)];
                record.bHasImage = 1;
                record.nImageSize = static_cast<int32_t>(picture.size());
                std::memcpy(record.ImageData, picture.data(), picture.size());
            }
            record.nId = planned.nNumber ? *planned.nNumber : numbers.NumberFor(record);
        }
        bank.Write(batch.data(), nCount * sizeof(TDBRecord));
        Step();
    }

    const std::vector<int32_t> withdrawn = numbers.Withdrawn();
    m_Summary.bNumbersFrom = m_Options.NumbersFrom.has_value();
    m_Summary.nKept = numbers.Kept();
    m_Summary.nNew = numbers.New();
    m_Summary.nWithdrawn = withdrawn.size();
    std::optional<TAtomicFile> withdrawnFile;
    if (m_Options.Withdrawn)
    {
        std::string lines;
        for (const int32_t n : withdrawn)
            lines += std::to_string(n) + "\n";
        withdrawnFile.emplace(*m_Options.Withdrawn);
        withdrawnFile->Write(lines.data(), lines.size());
    }
    bank.Commit();
    if (withdrawnFile)
        withdrawnFile->Commit();
}

TImportSummary TImportRun::Run()
{
    if (m_Options.Withdrawn && !m_Options.NumbersFrom)
        throw Exception("--withdrawn richiede --numbers-from: senza un database precedente nessun numero è ritirato");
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
    return "imported " + std::to_string(nStatements) + " statements in " + std::to_string(nChapters) +
           " chapters: " + std::to_string(nRecords) + " records, " + std::to_string(nTopics) + " topics, " +
           std::to_string(nPictures) + " pictures (" + std::to_string(nFigures) + " figures)";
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
    // JSON opens with a brace; a sheet's header line never does.
    if (nFirst != std::string_view::npos && rest[nFirst] == '{')
        TOfficialListReader::Read(bytes, source);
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
}
