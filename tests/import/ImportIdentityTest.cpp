// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Statements known across editions: the same statement under redrawn figures and other typography
// keeps its number, its identity and its history; another sign under the same text does not.
#include "ImportTestSupport.h"
#include "bank/TDataBanker.h"
#include "bank/TDbFileWriter.h"
#include "bank/TRecordKey.h"
#include "import/TFigureIdentity.h"
#include "import/TQuestionImport.h"
#include "import/TStatementKey.h"
#include "study/TBankStatements.h"
#include "study/TStudyHistory.h"
#include "support/DbFixture.h"
#include "support/ImportFixture.h"
#include "support/JpegWriter.h"
#include "support/PngWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{

// How a sign is put on paper: the size of the picture, a white margin around the sign, how much
// darker the print is, and the file it is saved as (quality 0: PNG).
struct TStyle
{
    int nWidth = 400, nHeight = 300;
    int nMargin = 0;
    double fDarker = 1.0;
    int nJpegQuality = 0;
};

bool InTriangle(double x, double y)
{
    // Point up, base at the bottom, in a unit box.
    return y >= 0.08 && y <= 0.92 && std::fabs(x - 0.5) <= (y - 0.08) * 0.5 / 0.84;
}

// Our own warning signs: a red triangle with a white inside and, by kind, a black mark of its own.
// Kinds 0-5 share the triangle and differ only in the mark, as the list's signs do.
std::vector<uint8_t> DrawSign(int nKind, const TStyle& Style)
{
    std::vector<uint8_t> rgb(static_cast<std::size_t>(Style.nWidth) * Style.nHeight * 3, 255);
    const int w = Style.nWidth - 2 * Style.nMargin, h = Style.nHeight - 2 * Style.nMargin;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
        {
            const double x = (px + 0.5) / w, y = (py + 0.5) / h;
            double r = 255, g = 255, b = 255;
            if (InTriangle(x, y))
            {
                const bool bInside = InTriangle(0.5 + (x - 0.5) / 0.7, 0.92 - (0.92 - y) / 0.7);
                if (!bInside)
                    r = 210, g = 20, b = 30;
                else
                {
                    bool bMark = false;
                    switch (nKind)
                    {
                    case 0: bMark = std::fabs(x - 0.5) < 0.04 && y > 0.45 && y < 0.78; break;       // bar
                    case 1: bMark = std::fabs(y - 0.65) < 0.04 && std::fabs(x - 0.5) < 0.16; break; // dash
                    case 2: bMark = std::hypot(x - 0.5, y - 0.66) < 0.09; break;                    // dot
                    case 3: bMark = std::fabs((x - 0.5) - (y - 0.64)) < 0.04 && std::fabs(x - 0.5) < 0.13; break;
                    case 4: bMark = std::fabs((x - 0.5) + (y - 0.64)) < 0.04 && std::fabs(x - 0.5) < 0.13; break;
                    case 6: bMark = std::fabs(x - 0.497) < 0.04 && y > 0.45 && y < 0.78; break; // bar, moved
                    default: bMark = std::fabs(x - 0.42) < 0.03 && y > 0.5 && y < 0.78; break;  // bar left
                    }
                    if (bMark)
                        r = g = b = 15;
                }
            }
            uint8_t* p = &rgb[(static_cast<std::size_t>(py + Style.nMargin) * Style.nWidth + px + Style.nMargin) * 3];
            p[0] = static_cast<uint8_t>(r);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(b);
        }
    for (uint8_t& v : rgb)
        v = static_cast<uint8_t>(std::lround(v * Style.fDarker));
    return rgb;
}

std::string SignFile(int nKind, const TStyle& Style)
{
    const std::vector<uint8_t> rgb = DrawSign(nKind, Style);
    if (Style.nJpegQuality == 0)
        return EncodePng(rgb, Style.nWidth, Style.nHeight, 3);
    const std::vector<uint8_t> jpeg = EncodeJpeg(rgb, Style.nWidth, Style.nHeight, 3, Style.nJpegQuality);
    return std::string(jpeg.begin(), jpeg.end());
}

// One edition of a small list of our own: many statements share a text and tell their signs apart
// only by the figure, one sign is shown by two statements, one statement has none.
struct TEdition
{
    std::map<int, TStyle> Styles; // by sign kind; the default style elsewhere
    bool bOtherTypography = false;
    int nSignOfDash = 1; // which sign the statement about the dash shows

    std::filesystem::path Write(const std::filesystem::path& Folder) const
    {
        std::filesystem::create_directories(Folder / "img");
        for (int k = 0; k < 6; ++k)
        {
            const auto it = Styles.find(k);
            const TStyle style = it == Styles.end() ? TStyle{} : it->second;
            WriteBytes(Folder / "img" / (std::to_string(k) + (style.nJpegQuality ? ".jpg" : ".png")),
                       SignFile(k, style));
        }
        const auto img = [&](int k)
        {
            const auto it = Styles.find(k);
            return "/img/" + std::to_string(k) + (it != Styles.end() && it->second.nJpegQuality ? ".jpg" : ".png");
        };
        const bool b = bOtherTypography;
        const std::string same = b ? "Il segnale  raffigurato avverte di un pericolo vicino"
                                   : "Il segnale raffigurato avverte di un pericolo vicino";
        std::vector<TListStatement> signs;
        for (int k = 0; k < 6; ++k)
            signs.push_back({same, true, img(k)});
        signs.push_back({b ? "Il segnale raffigurato preannuncia un tratto di strada in cui l\u2019auto rallenta"
                           : "Il segnale raffigurato preannuncia un tratto di strada in cui l'auto rallenta",
                         true, img(nSignOfDash)});
        signs.push_back({b ? "Il segnale raffigurato vale solo di notte , per i veicoli \u201Clenti\u201D"
                           : "Il segnale raffigurato vale solo di notte, per i veicoli \"lenti\"",
                         false, img(1)});
        const std::vector<TListChapter> chapters = {{"segnali-pericolo", {{"triangoli", signs}}},
                                                    {"distanza-di-sicurezza",
                                                     {{"frenata",
                                                       {{b ? "La distanza di sicurezza  cresce con la velocità "
                                                           : "La distanza di sicurezza cresce con la velocità",
                                                         true, ""}}}}}};
        WriteBytes(Folder / "elenco.json", ListJson(chapters));
        return Folder / "elenco.json";
    }
};

std::map<int32_t, TRecordKey::TFingerprint> IdentitiesOf(const std::filesystem::path& Bank)
{
    TDataBanker bank;
    EXPECT_TRUE(bank.Load(Bank));
    std::map<int32_t, TRecordKey::TFingerprint> out;
    for (const TQuestion& q : bank.GetQuestions())
        out[q.nId] = TRecordKey::Identity(q);
    return out;
}

class ImportIdentity : public ::testing::Test
{
protected:
    TTempDir Dir;
    TImportSummary Import(const TEdition& Edition, const std::string& Name,
                          const std::optional<std::filesystem::path>& Earlier = std::nullopt)
    {
        TImportOptions options;
        options.Source = Edition.Write(Dir / ("fonte-" + Name));
        options.Output = Dir / (Name + ".db");
        options.NumbersFrom = Earlier;
        const auto summary = TQuestionImport::Run(options);
        EXPECT_TRUE(summary);
        return summary ? *summary : TImportSummary{};
    }
};

} // namespace

TEST(StatementKey, TypographyAPersonWouldNotCallAChangeIsTheSameText)
{
    const std::pair<std::u16string, std::u16string> same[] = {
        {u"l'auto", u"l\u2019auto"},
        {u"l'auto", u"l' auto"},
        {u"il \"limite\"", u"il \u201Climite\u201D"},
        {u"il \"limite\"", u"il \u00ABlimite\u00BB"},
        {u"a, b.", u"a , b ."},
        {u"due parole", u"  due\u00A0\u00A0parole\t"},
        {u"perch\u00E9", u"perche\u0301"}, // é written as e and a combining accent
        {u"(vero)", u"( vero )"},
    };
    for (const auto& [a, b] : same)
        EXPECT_EQ(TStatementKey::Normalized(a), TStatementKey::Normalized(b));
    const std::pair<std::u16string, std::u16string> different[] = {
        {u"la strada", u"La strada"}, {u"limite 50", u"limite 30"}, {u"sosta", u"sosta vietata"}};
    for (const auto& [a, b] : different)
        EXPECT_NE(TStatementKey::Normalized(a), TStatementKey::Normalized(b));
}

TEST(FigureSignature, ARedrawnSignIsTheSameAndAnotherSignIsNot)
{
    const auto signature = [](int nKind, const TStyle& Style)
    {
        const std::string bytes = SignFile(nKind, Style);
        TDecodedImage image;
        image.nWidth = Style.nWidth;
        image.nHeight = Style.nHeight;
        image.Rgb = DrawSign(nKind, Style);
        if (Style.nJpegQuality != 0)
            return TFigureSignature::OfJpeg(bytes);
        return TFigureSignature::Of(image);
    };
    const TStyle redrawn[] = {
        {},
        {300, 225, 0, 1.0, 0},
        {200, 150, 0, 1.0, 60},
        {400, 300, 0, 1.0, 30},
        {400, 300, 0, 1.0, 95},
        {440, 330, 20, 1.0, 0},
        {400, 300, 0, 0.88, 75},
        {240, 180, 12, 0.92, 40},
    };
    std::vector<std::vector<TFigureSignature>> signatures(6); // by kind, then style
    for (int k = 0; k < 6; ++k)
        for (const TStyle& style : redrawn)
            signatures[static_cast<std::size_t>(k)].push_back(signature(k, style));
    for (int k = 0; k < 6; ++k)
        for (std::size_t s = 0; s < std::size(redrawn); ++s)
        {
            SCOPED_TRACE(std::to_string(k) + " at " + std::to_string(redrawn[s].nWidth) + ", quality " +
                         std::to_string(redrawn[s].nJpegQuality));
            const TFigureSignature& original = signatures[static_cast<std::size_t>(k)][0];
            const TFigureSignature& again = signatures[static_cast<std::size_t>(k)][s];
            EXPECT_TRUE(TFigureSignature::Same(original, again)) << TFigureSignature::Distance(original, again);
            for (int other = 0; other < 6; ++other)
            {
                const TFigureSignature& another = signatures[static_cast<std::size_t>(other)][s];
                if (other != k)
                {
                    EXPECT_FALSE(TFigureSignature::Same(original, another))
                        << other << ": " << TFigureSignature::Distance(original, another);
                }
            }
        }
}

TEST_F(ImportIdentity, ANewEditionWithRedrawnFiguresAndOtherTypographyKeepsEveryNumberAndIdentity)
{
    const TImportSummary first = Import(TEdition{}, "2023");
    EXPECT_EQ(first.nRecords, 9u);
    TEdition redrawn;
    redrawn.bOtherTypography = true;
    redrawn.Styles = {{0, {300, 225, 0, 1.0, 0}},  {1, {400, 300, 0, 1.0, 30}}, {2, {400, 300, 0, 1.0, 95}},
                      {3, {440, 330, 20, 1.0, 0}}, {4, {400, 300, 0, 0.9, 80}}, {5, {240, 180, 12, 0.92, 45}}};
    const TImportSummary second = Import(redrawn, "2025", Dir / "2023.db");
    EXPECT_EQ(second.nKept, 9u);
    EXPECT_EQ(second.nNew, 0u);
    EXPECT_EQ(second.nWithdrawn, 0u);
    EXPECT_EQ(IdentitiesOf(Dir / "2025.db"), IdentitiesOf(Dir / "2023.db"));
}

TEST_F(ImportIdentity, AnotherSignUnderTheSameTextGetsANewNumberAndIdentity)
{
    Import(TEdition{}, "2023");
    TEdition changed;
    changed.nSignOfDash = 5; // the statement now shows another sign: it is another statement
    const TImportSummary second = Import(changed, "2025", Dir / "2023.db");
    EXPECT_EQ(second.nKept, 8u);
    EXPECT_EQ(second.nNew, 1u);
    EXPECT_EQ(second.nWithdrawn, 1u);
    const auto before = IdentitiesOf(Dir / "2023.db"), after = IdentitiesOf(Dir / "2025.db");
    ASSERT_EQ(after.size(), 9u);
    std::size_t nSame = 0;
    for (const auto& [nNumber, identity] : after)
        if (before.count(nNumber))
        {
            EXPECT_EQ(before.at(nNumber), identity) << nNumber;
            ++nSame;
        }
    EXPECT_EQ(nSame, 8u);
    // The new statement's identity is no earlier statement's.
    std::set<TRecordKey::TFingerprint> earlier;
    for (const auto& [nNumber, identity] : before)
        earlier.insert(identity);
    EXPECT_EQ(earlier.count(after.rbegin()->second), 0u);
}

TEST_F(ImportIdentity, AHistoryRecordedOnABankOfTheFirstFormatFollowsIntoTheNewEdition)
{
    // A bank of the first format, as imports made before the second one wrote, with a history
    // recorded on it by its records' fingerprints, as the program has always recorded them.
    TEdition old; // the card's size, as the first format kept figures
    for (int k = 0; k < 6; ++k)
        old.Styles[k] = {200, 150, 0, 1.0, 0};
    Import(old, "fonte");
    TDataBanker source;
    ASSERT_TRUE(source.Load(Dir / "fonte.db"));
    TVecInt all;
    source.SelectSequential(all, source.GetRecordCount());
    TVecDBRecords records;
    source.CopyRecords(all, records);
    auto pHeader = NewDbHeader();
    pHeader->nRecords = static_cast<int32_t>(records.size());
    pHeader->nTopics = 2;
    PutFieldText(pHeader->wszTopicNames[0], DBTEXTLENGTH, u"Segnali di pericolo");
    PutFieldText(pHeader->wszTopicNames[1], DBTEXTLENGTH, u"Distanza di sicurezza");
    {
        TDbFileWriter writer(Dir / "2023.db", *pHeader);
        writer.Write(records.data(), records.size());
        writer.Commit();
    }
    const std::filesystem::path historyPath = Dir / "studio.sqlite";
    {
        TStudyHistory history(historyPath);
        TStudyQuiz quiz;
        quiz.Key = "q1";
        quiz.BankFile = "2023.db";
        quiz.nSize = static_cast<int32_t>(records.size());
        std::vector<TStudyAnswer> answers;
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            TStudyAnswer answer;
            answer.nWhenMs = 1000 + static_cast<int64_t>(i);
            answer.Fingerprint = TRecordKey::Fingerprint(records[i]);
            answer.nNumber = records[i].nId;
            answer.bRight = i % 2 == 0;
            answers.push_back(answer);
        }
        history.Record(quiz, answers);
    }

    TEdition redrawn;
    redrawn.bOtherTypography = true;
    redrawn.Styles = {{1, {400, 300, 0, 1.0, 35}}, {3, {420, 315, 10, 0.9, 0}}};
    const TImportSummary update = Import(redrawn, "2025", Dir / "2023.db");
    EXPECT_EQ(update.nKept, records.size());

    // Every answer of the history names a statement of the new bank, the same one by number.
    TBankStatements statements(Dir / "2025.db");
    TStudyHistory history(historyPath);
    const std::vector<TStudyLine> lines = history.Lines();
    ASSERT_EQ(lines.size(), records.size());
    for (const TStudyLine& line : lines)
    {
        const TStudyCsv::TStatementInfo* pInfo = statements.ByFingerprint(line.Answer.Fingerprint);
        ASSERT_NE(pInfo, nullptr) << line.Answer.nNumber;
        EXPECT_EQ(pInfo->nNumber, line.Answer.nNumber);
    }
}

// Two figures that differ by a hair, under one text: after redrawing, neither can be told from the
// other for sure, so neither statement takes a number, and above all not the other's.
TEST_F(ImportIdentity, LookAlikeFiguresUnderOneTextNeverSwapTheirNumbers)
{
    // The second edition lists the look-alike first: taking the first earlier statement that looks
    // the same would hand it the other's number.
    const auto write = [&](const std::string& Name, const TStyle& Style, bool bSwapped)
    {
        const std::filesystem::path folder = Dir / Name;
        std::filesystem::create_directories(folder / "img");
        const char* ext = Style.nJpegQuality ? ".jpg" : ".png";
        for (const int k : {0, 6})
            WriteBytes(folder / "img" / (std::to_string(k) + ext), SignFile(k, Style));
        const std::string text = "Il segnale raffigurato impone di rallentare";
        WriteBytes(
            folder / "elenco.json",
            ListJson({{"segnali-pericolo",
                       {{"simili",
                         {{text, true, "/img/" + std::string(bSwapped ? "6" : "0") + ext},
                          {text, true, "/img/" + std::string(bSwapped ? "0" : "6") + ext},
                          {"Il segnale raffigurato vale solo in citt\u00E0", false, "/img/6" + std::string(ext)}}}}}}));
        return folder / "elenco.json";
    };
    TImportOptions first;
    first.Source = write("a", {}, false);
    first.Output = Dir / "a.db";
    ASSERT_TRUE(TQuestionImport::Run(first));
    TImportOptions second;
    second.Source = write("b", {360, 270, 0, 1.0, 90}, true);
    second.Output = Dir / "b.db";
    second.NumbersFrom = Dir / "a.db";
    const auto summary = TQuestionImport::Run(second);
    ASSERT_TRUE(summary);
    TDataBanker before, after;
    ASSERT_TRUE(before.Load(Dir / "a.db"));
    ASSERT_TRUE(after.Load(Dir / "b.db"));
    // Statement k of the second edition is statement swapped[k] of the first.
    const int swapped[] = {1, 0, 2};
    for (int i = 0; i < after.GetRecordCount(); ++i)
        for (int j = 0; j < before.GetRecordCount(); ++j)
            if (j != swapped[i])
            {
                EXPECT_NE(after.GetQuestion(i).nId, before.GetQuestion(j).nId) << i << " took " << j << "'s number";
            }
}
