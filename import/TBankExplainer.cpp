// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBankExplainer.h"

#include "TQuestionImport.h"
#include "TStatementKey.h"
#include "bank/TBankFile2.h"
#include "bank/TDataBanker.h"
#include "bank/TRecordKey.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"
#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"
#include "platform/core/Utf8.h"

#include <QString>

#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace
{

// Fills a bank's statements with official numbers, explanations and translations taken from a
// source, and writes the result as a new bank. Run first refuses clashing paths, then turns a bank
// of either format into one editable content, so that the matching code sees a single shape. Bank
// statements and source entries are reduced to the same kind of text key and paired through it.
// Where a key fits several bank statements, the other entries of the source's group decide by
// figure. Pairing finishes for the whole source before anything is changed, because a later entry
// can undo an earlier match, and files are written last.
constexpr uint64_t MAXBANKBYTES = uint64_t(1) << 31;

std::u16string U16(const std::string& Utf8)
{
    std::u16string text;
    Utf8ToUtf16(Utf8, text);
    return text;
}

std::string U8(std::u16string_view Text)
{
    return QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size())).toStdString();
}

// The bank as the writer of the second format takes it, exactly as loaded.
TBankFile2::TContent ContentOfFormat2(const std::filesystem::path& Bank)
{
    // The limit is 2^31, or 2,147,483,648 bytes; a larger file ends in the same message as one
    // that cannot be read.
    const TFileBytes file = ReadRegularFile(Bank, MAXBANKBYTES);
    if (file.Fault != TFileFault::None || file.bTooLarge)
        throw Exception(PathText(Bank) + ": impossibile leggere il database");
    // The reader views the bytes and wants them aligned as a heap block of words is.
    const std::unique_ptr<uint32_t[]> pWords = std::make_unique<uint32_t[]>(file.Bytes.size() / 4 + 1);
    // The block has size / 4 + 1 words, so it is never shorter than the file: 10 bytes get 3
    // words, which is 12 bytes, and an empty file still gets one.
    std::memcpy(pWords.get(), file.Bytes.data(), file.Bytes.size());
    TBankFile2::TView view;
    try
    {
        view = TBankFile2::Read(std::string_view(reinterpret_cast<const char*>(pWords.get()), file.Bytes.size()));
    }
    catch (const TBankFile2::EBankFormatError& e)
    {
        throw Exception(PathText(Bank) + ": " + e.what());
    }
    // The view points into pWords, which is freed on return, so texts and pictures are copied into
    // strings that the content owns.
    TBankFile2::TContent content;
    for (const TBankFile2::TView::TChapter& chapter : view.Chapters)
    {
        TBankFile2::TContent::TChapter out;
        out.Name = chapter.Name;
        for (std::u16string_view group : chapter.Groups)
            out.Groups.emplace_back(group);
        content.Chapters.push_back(std::move(out));
    }
    for (const TBankFile2::TView::TFigure& figure : view.Figures)
        content.Figures.push_back({std::string(figure.Jpeg), figure.nWidth, figure.nHeight});
    for (const TQuestion& q : view.Questions)
    {
        TBankFile2::TContent::TStatement s;
        s.nId = q.nId;
        s.nTopicId = q.nTopicId;
        s.nGroupId = q.nGroupId;
        s.Question = q.Question;
        for (std::size_t a = 0; a < s.Answers.size(); ++a)
            s.Answers[a] = q.Answers[a];
        s.bCorrect = q.bCorrect;
        s.nFigure = q.nFigure;
        s.OfficialNumber = q.OfficialNumber;
        s.Explanation = q.Explanation;
        s.TranslationLanguage = q.Translation.Language;
        s.TranslationQuestion = q.Translation.Question;
        s.TranslationExplanation = q.Translation.Explanation;
        // Carried over as stored, not computed again from the texts, so the statement keeps the
        // identity it already had in the bank.
        s.Identity = q.Identity;
        content.Statements.push_back(std::move(s));
    }
    content.Credit = view.Credit;
    return content;
}

// A bank of the first format in the second: each picture stored once, and each statement keeping
// the fingerprint its history knows it by.
TBankFile2::TContent ContentOfFormat1(const TDataBanker& Bank)
{
    // Chapters get no groups here, and a statement's group, official number, explanation and
    // translation stay at their defaults, as nothing is copied into them.
    TBankFile2::TContent content;
    for (const std::u16string& name : Bank.TopicNames())
        content.Chapters.push_back({name, {}});
    // Keys compare by content, so questions whose pictures have the same bytes share one figure
    // even when the bytes lie in different places.
    std::map<std::string_view, int32_t> figureOf;
    for (const TQuestion& q : Bank.GetQuestions())
    {
        TBankFile2::TContent::TStatement s;
        s.nId = q.nId;
        s.nTopicId = q.nTopicId;
        s.Question = q.Question;
        for (std::size_t a = 0; a < s.Answers.size(); ++a)
            s.Answers[a] = q.Answers[a];
        s.bCorrect = q.bCorrect;
        s.Identity = TRecordKey::Identity(q);
        if (q.ShowsPicture())
        {
            // The size before the insertion is the index the new figure will get: with two figures
            // stored, a new picture gets 2. For a picture already seen, emplace changes nothing
            // and returns the earlier index.
            const auto [it, bNew] = figureOf.emplace(q.Picture, static_cast<int32_t>(content.Figures.size()));
            if (bNew)
            {
                TBankFile2::TContent::TFigure figure;
                figure.Jpeg = std::string(q.Picture);
                try
                {
                    // Decoded only to learn the width and height; what is stored is the original
                    // JPEG, not an image compressed again.
                    const TDecodedImage image =
                        DecodeJpeg(reinterpret_cast<const uint8_t*>(q.Picture.data()), q.Picture.size());
                    figure.nWidth = image.nWidth;
                    figure.nHeight = image.nHeight;
                }
                catch (const EInvalidGraphic&)
                {
                    // Kept as it was: the card reports a picture it cannot show, as it did before.
                }
                content.Figures.push_back(std::move(figure));
            }
            s.nFigure = it->second;
        }
        content.Statements.push_back(std::move(s));
    }
    return content;
}

// What finds a statement: its text and its answers with which are right.
std::u16string Key(std::u16string_view Question, const std::array<std::u16string, DBANSWERS>& Answers,
                   const std::array<uint8_t, DBANSWERS>& Correct)
{
    // The separator keeps neighbouring texts from running together, and a digit after each answer
    // tells right from wrong. Question Q with right answer A and wrong answer B starts as Q,
    // separator, A1, separator, B0; an empty answer still adds a separator and 0. The order of
    // answers counts, so the same answers in another order give a different key.
    std::u16string key = TBankExplainer::MatchText(Question);
    for (std::size_t a = 0; a < Answers.size(); ++a)
    {
        key += u'\x1F';
        key += TBankExplainer::MatchText(Answers[a]);
        key += Correct[a] != 0 ? u'1' : u'0';
    }
    return key;
}

std::u16string KeyOfEntry(const TImportEntry& Entry)
{
    std::array<std::u16string, DBANSWERS> answers = Entry.Answers;
    std::array<uint8_t, DBANSWERS> correct{};
    if (Entry.bStatement)
    {
        // A true-or-false entry is given the two fixed answers, so that its key has the same form
        // as a bank statement's. If the entry is false, the second answer is the right one and the
        // marks are 0, 1, 0, 0, 0.
        answers = {IMPORTTRUE, IMPORTFALSE, u"", u"", u""};
        correct[Entry.bTrue ? 0 : 1] = 1;
    }
    else
        for (std::size_t a = 0; a < correct.size(); ++a)
            correct[a] = Entry.bCorrect[a] ? 1 : 0;
    return Key(Entry.Question, answers, correct);
}

// The statements that stand together beside one figure in the source: a group of the list, or
// for a sheet the rows that name the same figure.
std::string GroupOf(const TImportSource& Source, const TImportEntry& Entry)
{
    if (Source.bOfficialList)
        return "g" + std::to_string(Entry.nGroup);
    // An empty result means the row belongs to no group: Run leaves it out of the groups, and no
    // sibling can then settle which figure it means.
    return Entry.Figure.empty() ? std::string() : "f" + Entry.Figure;
}

void RequireDistinct(const TExplainOptions& Options)
{
    struct TRole
    {
        const std::filesystem::path* pPath;
        const char* szRole;
    };
    const TRole inputs[] = {{&Options.Bank, "il database da spiegare"}, {&Options.Source, "il file delle spiegazioni"}};
    const TRole outputs[] = {{&Options.Output, "il database da scrivere"},
                             {Options.Report ? &*Options.Report : nullptr, "il resoconto (--report)"}};
    for (const TRole& output : outputs)
    {
        // Without a report the second output has a null path, and there is nothing to compare.
        if (!output.pPath)
            continue;
        for (const TRole& input : inputs)
            if (TQuestionImport::SameFile(*output.pPath, *input.pPath))
                throw Exception(PathText(*output.pPath) + ": lo stesso file \u00E8 " + output.szRole + " e " +
                                input.szRole + ": nulla \u00E8 stato scritto");
    }
    // The loop above compares outputs only with inputs, so the two outputs need a check of their
    // own.
    if (Options.Report && TQuestionImport::SameFile(Options.Output, *Options.Report))
        throw Exception(PathText(Options.Output) +
                        ": lo stesso file \u00E8 il database da scrivere e il resoconto: nulla \u00E8 stato scritto");
}

} // namespace

std::u16string TBankExplainer::MatchText(std::u16string_view Text)
{
    // As the numbers of a new edition compare statements: one rule of what "the same text" is.
    return TStatementKey::Normalized(Text);
}

std::string TExplainSummary::SummaryLine() const
{
    return "explained " + std::to_string(nExplained) + " of " + std::to_string(nStatements) + " statements; of " +
           std::to_string(nSource) + " in the source, " + std::to_string(nNotFound) + " not found, " +
           std::to_string(nNotCertain) + " not certain";
}

TExplainSummary TBankExplainer::Run(const TExplainOptions& Options)
{
    // Must stay ahead of every read and write, since its messages promise that nothing has been
    // written.
    RequireDistinct(Options);
    TDataBanker bank;
    if (!bank.Load(Options.Bank))
        throw Exception(PathText(Options.Bank) + ": non \u00E8 un database di domande di Brivola");
    // A bank of the second format is read again from its file to fill the content; one of the
    // first format is converted from what Load has just read.
    TBankFile2::TContent content = bank.FileFormat() == 2 ? ContentOfFormat2(Options.Bank) : ContentOfFormat1(bank);
    const TImportSource source = TQuestionImport::ReadSource(Options.Source);

    TExplainSummary summary;
    summary.nStatements = content.Statements.size();
    summary.nSource = source.Entries.size();

    // Maps a key to indexes into content.Statements, which stay valid because no statement is
    // added or removed afterwards. A list longer than one means the same question and answers
    // occur several times in the bank.
    std::map<std::u16string, std::vector<std::size_t>> statementsOf;
    for (std::size_t i = 0; i < content.Statements.size(); ++i)
    {
        const TBankFile2::TContent::TStatement& s = content.Statements[i];
        statementsOf[Key(s.Question, s.Answers, s.bCorrect)].push_back(i);
    }
    std::vector<std::u16string> keys;
    std::map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t e = 0; e < source.Entries.size(); ++e)
    {
        // keys runs parallel to source.Entries, so keys[e] belongs to entry e; the scoring below
        // relies on that.
        keys.push_back(KeyOfEntry(source.Entries[e]));
        const std::string group = GroupOf(source, source.Entries[e]);
        if (!group.empty())
            groups[group].push_back(e);
    }
    // Does the bank show some statement of key Key beside figure nFigure?
    const auto besideFigure = [&](const std::u16string& Key, int32_t nFigure)
    {
        const auto it = statementsOf.find(Key);
        if (it == statementsOf.end())
            return false;
        for (const std::size_t i : it->second)
            if (content.Statements[i].nFigure == nFigure)
                return true;
        return false;
    };

    const std::string sourceName = PathText(source.FileName);
    const auto unmatched = [&](const TImportEntry& Entry, const std::string& Why) {
        summary.Unmatched.push_back(Why + ": " + sourceName + ": " + Entry.Place + ": " +
                                    QuotedInput(U8(Entry.Question)));
    };
    std::map<std::size_t, std::size_t> entryOf; // statement of the bank -> entry of the source
    // A contested statement also stays in entryOf, so a third entry that lands on it collides as
    // well.
    std::set<std::size_t> contested;
    std::vector<bool> bNotCertain(source.Entries.size(), false);
    for (std::size_t e = 0; e < source.Entries.size(); ++e)
    {
        const TImportEntry& entry = source.Entries[e];
        const auto it = statementsOf.find(keys[e]);
        if (it == statementsOf.end())
        {
            ++summary.nNotFound;
            unmatched(entry, "not found");
            continue;
        }
        std::optional<std::size_t> chosen;
        if (it->second.size() == 1)
            chosen = it->second.front();
        else
        {
            // One text beside several figures: the figure whose statements the rest of the group shares.
            const std::string group = GroupOf(source, entry);
            // Each candidate scores one point per sibling entry that the bank shows beside the
            // candidate's figure. Say the text stands beside figures 3 and 7, and siblings B and C
            // are both found beside 3 but only B beside 7: the scores are 2 and 1, and the
            // statement with figure 3 wins.
            std::size_t nBest = 0, nBestCount = 0;
            for (const std::size_t candidate : it->second)
            {
                const int32_t nFigure = content.Statements[candidate].nFigure;
                std::size_t nScore = 0;
                // A negative index means no figure, so such a candidate scores 0. Siblings with
                // the entry's own key are passed over, because they would give a point to every
                // candidate with a figure and so tell nothing.
                if (!group.empty() && nFigure >= 0)
                    for (const std::size_t sibling : groups[group])
                        if (sibling != e && keys[sibling] != keys[e] && besideFigure(keys[sibling], nFigure))
                            ++nScore;
                if (nScore > nBest)
                {
                    nBest = nScore;
                    nBestCount = 1;
                    chosen = candidate;
                }
                else if (nScore == nBest && nScore > 0)
                    ++nBestCount;
            }
            // A tie leaves the first of the best in chosen, so it has to be cleared. Two
            // candidates beside the same figure always tie, and the entry then counts as not
            // certain.
            if (nBest == 0 || nBestCount > 1)
                chosen.reset();
        }
        if (!chosen)
        {
            bNotCertain[e] = true;
            continue;
        }
        // Two statements of the source on one of the bank: neither can be told to be the one.
        const auto [taken, bFree] = entryOf.emplace(*chosen, e);
        // emplace keeps the earlier entry, and taken->second is its index, so both it and the
        // present one lose the match.
        if (!bFree)
        {
            contested.insert(*chosen);
            bNotCertain[e] = true;
            bNotCertain[taken->second] = true;
        }
    }
    // Counted only now, because an entry that had matched can become uncertain through a later
    // one. Unmatched therefore lists all entries not found first, then the uncertain ones, each
    // set in source order.
    for (std::size_t e = 0; e < source.Entries.size(); ++e)
        if (bNotCertain[e])
        {
            ++summary.nNotCertain;
            unmatched(source.Entries[e], "not certain");
        }

    for (const auto& [nStatement, e] : entryOf)
    {
        if (contested.count(nStatement) != 0)
            continue;
        const TImportEntry& entry = source.Entries[e];
        TBankFile2::TContent::TStatement& s = content.Statements[nStatement];
        bool bChanged = false;
        const auto put = [&](std::u16string& Field, const std::u16string& Value)
        {
            // What the source does not say, the bank keeps.
            if (!Value.empty() && Field != Value)
            {
                Field = Value;
                bChanged = true;
            }
        };
        put(s.OfficialNumber, U16(entry.Official));
        put(s.Explanation, entry.Explanation);
        // A language without any translated text is ignored, so it cannot relabel a translation
        // the bank already has.
        if (!entry.TranslationQuestion.empty() || !entry.TranslationExplanation.empty())
        {
            put(s.TranslationLanguage, U16(entry.TranslationLanguage));
            put(s.TranslationQuestion, entry.TranslationQuestion);
            put(s.TranslationExplanation, entry.TranslationExplanation);
        }
        // An entry with an explanation or official number counts even if the bank already held the
        // same text, so a repeated run reports them again. One with only a translation counts only
        // when it changes something.
        summary.nExplained += bChanged || !entry.Explanation.empty() || !entry.Official.empty();
    }
    if (Options.Credit && !Options.Credit->empty())
        content.Credit = U16(*Options.Credit);
    else if (!source.Credit.empty())
        content.Credit = U16(source.Credit);

    // Written before the bank, so a report that fails leaves the output untouched. With nothing
    // unmatched the report is still written, empty.
    if (Options.Report)
    {
        std::string lines;
        for (const std::string& line : summary.Unmatched)
            lines += EscapedText(line) + "\n";
        WriteFileAtomically(*Options.Report, lines);
    }
    TBankFile2::Write(Options.Output, content);
    return summary;
}
