// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// brivo-dbtool sheets as a teacher runs it, the PDF read back with poppler's tools: every
// statement whole on one page, in order, with its picture; the keys right; the same seed, the same sheets.
#include "ToolRunner.h"
#include "support/DbFixture.h"
#include "support/JpegWriter.h"
#include "support/PdfText.h"

#include "bank/TDataBanker.h"
#include "bank/TQuizRules.h"
#include "bank/Utils.h"

#include <gtest/gtest.h>

#include <QString>

namespace
{

std::string Utf8(const std::u16string& Text)
{
    return QString::fromStdU16String(Text).toStdString();
}

// Statements of our own in three topics, long enough that a sheet fills several pages: true/false
// ones with accents, every third with a picture of its own, every fifth with three answers.
TFixtureDb ClassBank()
{
    TFixtureDb db;
    db.Topics = {u"Segnali di pericolo", u"Precedenza", u"Velocità e distanze"};
    for (int i = 0; i < 45; ++i)
    {
        TFixtureQuestion q;
        q.nId = 101 + i;
        q.nTopicId = 1 + i % 3;
        q.Question = u"Affermazione " + QString::number(q.nId).toStdU16String() +
                     u": il conducente è tenuto a moderare la velocità perché la strada è bagnata";
        for (int k = 0; k < i % 4; ++k)
            q.Question += u", così può fermarsi in tempo davanti a un ostacolo improvviso";
        q.Question += u".";
        if (i % 5 == 4)
        {
            for (int k = 0; k < 3; ++k)
                q.Answers[k] = u"Risposta " + std::u16string(1, char16_t(u'A' + k)) + u" della domanda " +
                               QString::number(q.nId).toStdU16String() + u", più o meno lunga";
            const uint8_t correct[DBANSWERS] = {1, 0, uint8_t(i % 2), 0, 0};
            std::copy(correct, correct + DBANSWERS, q.bCorrect);
        }
        else
        {
            q.Answers[0] = u"Vero";
            q.Answers[1] = u"Falso";
            const uint8_t correct[DBANSWERS] = {uint8_t(i % 2), uint8_t(1 - i % 2), 0, 0, 0};
            std::copy(correct, correct + DBANSWERS, q.bCorrect);
        }
        if (i % 3 == 0)
        {
            std::vector<uint8_t> pixels(200 * 150 * 3);
            for (std::size_t p = 0; p < pixels.size(); ++p)
                pixels[p] = static_cast<uint8_t>((p / 3 % 200 + p / 600 + i * 7) % 256);
            SetPicture(q, EncodeJpeg(pixels, 200, 150, 3, 75));
        }
        db.Questions.push_back(q);
    }
    return db;
}

// What a card prints, in the order it prints it.
std::string CardText(int nNumber, const TFixtureQuestion& Q)
{
    std::string text = std::to_string(nNumber) + " " + Utf8(Q.Question);
    if (Q.Answers[2].empty())
        return text + " V F";
    for (int k = 0; k < 3; ++k)
        text += " " + std::to_string(k + 1) + " " + Utf8(Q.Answers[k]);
    return text;
}

std::string KeyOf(const TFixtureQuestion& Q)
{
    if (Q.Answers[2].empty())
        return Q.bCorrect[0] ? "V" : "F";
    return Q.bCorrect[2] ? "1, 3" : "1";
}

// The statements today's exam draws with Seed, as the bank's own draw gives them.
std::vector<TFixtureQuestion> Draw(const TFixtureDb& Db, const std::filesystem::path& File, uint32_t nSeed)
{
    TDataBanker bank;
    EXPECT_TRUE(bank.Load(File));
    TRandom::Seed(nSeed);
    TVecInt positions;
    TQuizRules::SelectTodaysExam(bank, positions);
    std::vector<TFixtureQuestion> drawn;
    for (const int nPosition : positions)
        drawn.push_back(Db.Questions[static_cast<std::size_t>(nPosition)]);
    return drawn;
}

struct TSheetsRun
{
    TTempDir Dir;
    TFixtureDb Db = ClassBank();
    std::filesystem::path Bank = Db.Write(Dir / "banca.db");

    TToolResult Run(const std::vector<std::string>& Args, const std::string& Out = "schede.pdf")
    {
        std::vector<std::string> all = {"sheets", Bank.string(), "-o", (Dir / Out).string()};
        all.insert(all.end(), Args.begin(), Args.end());
        return RunTool(all);
    }
};

} // namespace

TEST(DbToolSheets, EverySheetHoldsItsDrawWholeAndInOrderAndItsKey)
{
    TSheetsRun run;
    const TToolResult r = run.Run({"--count", "2", "--seed", "7"});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_NE(r.Out.find("seed 7"), std::string::npos) << r.Out;
    const std::filesystem::path pdf = run.Dir / "schede.pdf";
    const std::vector<std::string> pages = PdfPageTexts(pdf);
    const int nPages = PdfPageCount(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), nPages);
    const std::vector<int> images = PdfImagesPerPage(pdf, nPages);
    const std::vector<TPdfFooterCheck> footers = PdfFooters(pdf);
    ASSERT_EQ(footers.size(), pages.size());

    std::vector<int> expectedImages(pages.size(), 0);
    std::size_t nPage = 0; // sheets first, one after the other, then the keys
    for (int k = 1; k <= 2; ++k)
    {
        const std::string footer =
            "Scheda d'esame · banca · Scheda " + std::to_string(k) + " di 2 · codice " + std::to_string(6 + k);
        const std::vector<TFixtureQuestion> drawn = Draw(run.Db, run.Bank, static_cast<uint32_t>(6 + k));
        ASSERT_EQ(drawn.size(), 30u);
        ASSERT_LT(nPage, pages.size());
        EXPECT_NE(pages[nPage].find("Autoscuola Candidato Data"), std::string::npos) << pages[nPage];
        EXPECT_NE(pages[nPage].find("o F (falsa) di ogni affermazione, e le risposte esatte"), std::string::npos)
            << pages[nPage];
        const std::size_t nFirst = nPage;
        std::size_t nAt = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i)
        {
            // Found whole on one page, after the one before: a card cut across pages would have the
            // footer and the next heading inside it.
            const std::string card = CardText(static_cast<int>(i) + 1, drawn[i]);
            std::size_t nFound = std::string::npos;
            while (nPage < pages.size() && (nFound = pages[nPage].find(card, nAt)) == std::string::npos)
                ++nPage, nAt = 0;
            ASSERT_LT(nPage, pages.size())
                << "statement " << i + 1 << " of sheet " << k << " not found whole: " << card;
            nAt = nFound + card.size();
            if (drawn[i].bHasImage)
                ++expectedImages[nPage];
        }
        EXPECT_GT(nPage, nFirst) << "thirty statements with pictures take more than a page";
        // Every page's lowest line is its footer, and nothing of a card reaches into it.
        for (std::size_t p = nFirst; p <= nPage; ++p)
        {
            const std::string expected =
                footer + " Pagina " + std::to_string(p - nFirst + 1) + " di " + std::to_string(nPage - nFirst + 1);
            EXPECT_EQ(footers[p].Footer, expected);
            EXPECT_TRUE(footers[p].bBodyAbove) << "page " << p + 1 << ": " << footers[p].Intruder;
        }
        ++nPage;
    }
    for (int k = 1; k <= 2; ++k, ++nPage)
    {
        ASSERT_LT(nPage, pages.size());
        std::string key;
        const std::vector<TFixtureQuestion> drawn = Draw(run.Db, run.Bank, static_cast<uint32_t>(6 + k));
        for (std::size_t i = 0; i < drawn.size(); ++i)
            key += (i ? " " : "") + std::to_string(i + 1) + ". " + KeyOf(drawn[i]);
        EXPECT_NE(pages[nPage].find("Chiave delle risposte"), std::string::npos) << pages[nPage];
        EXPECT_NE(pages[nPage].find(key), std::string::npos) << "key " << k << ":\n" << key << "\n" << pages[nPage];
        EXPECT_NE(pages[nPage].find("Scheda " + std::to_string(k) + " di 2 · codice " + std::to_string(6 + k)),
                  std::string::npos);
    }
    EXPECT_EQ(nPage, pages.size()) << "one page for each key, nothing after them";
    EXPECT_EQ(images, expectedImages);
}

TEST(DbToolSheets, TheSameSeedPrintsTheSameSheetsAndACodeReprintsItsSheet)
{
    TSheetsRun run;
    ASSERT_EQ(run.Run({"--count", "3", "--seed", "4294967295"}, "a.pdf").nExit, 0);
    ASSERT_EQ(run.Run({"--seed=4294967295", "--count=3"}, "b.pdf").nExit, 0);
    const std::vector<std::string> a = PdfPageTexts(run.Dir / "a.pdf");
    EXPECT_EQ(a, PdfPageTexts(run.Dir / "b.pdf"));

    // The seed wraps round: the third sheet's code is 1, and printing code 1 alone gives its statements.
    const TToolResult r = run.Run({"--count", "1", "--seed", "1"}, "c.pdf");
    ASSERT_EQ(r.nExit, 0) << r.Err;
    const std::vector<std::string> c = PdfPageTexts(run.Dir / "c.pdf");
    std::string third, alone;
    for (const std::string& page : a)
        if (page.find("Scheda 3 di 3 · codice 1 ") != std::string::npos && page.find("Chiave") == std::string::npos)
            third += page.substr(0, page.find("Scheda d'esame · banca"));
    for (const std::string& page : c)
        if (page.find("Chiave") == std::string::npos)
            alone += page.substr(0, page.find("Scheda d'esame · banca"));
    ASSERT_FALSE(third.empty());
    const auto statements = [](const std::string& Text) { return Text.substr(Text.find("domande. 1 ")); };
    EXPECT_EQ(statements(third), statements(alone));
    // Different seeds, different sheets.
    EXPECT_NE(statements(a[0]), statements(alone));
}

TEST(DbToolSheets, WrongUsageAndUnusableBanksWriteNothing)
{
    TSheetsRun run;
    WriteFile(run.Dir / "schede.pdf", "older");
    const struct
    {
        std::vector<std::string> Args;
        int nExit;
        const char* szSays;
    } cases[] = {
        {{"--seed", "3"}, 64, "missing --count N"},
        {{"--count", "0"}, 64, "--count is a whole number from 1 to 1000, not '0'"},
        {{"--count", "1001"}, 64, "not '1001'"},
        {{"--count", "2x"}, 64, "not '2x'"},
        {{"--count", "-1"}, 64, "not '-1'"},
        {{"--count", "1", "--seed", "4294967296"}, 64, "--seed is a whole number from 0 to 4294967295"},
        {{"--count", "1", "--seed", "+5"}, 64, "not '+5'"},
    };
    for (const auto& c : cases)
    {
        const TToolResult r = run.Run(c.Args);
        EXPECT_EQ(r.nExit, c.nExit) << c.szSays;
        EXPECT_NE(r.Err.find(c.szSays), std::string::npos) << r.Err;
    }
    EXPECT_EQ(RunTool({"sheets", run.Bank.string(), "--count", "1"}).nExit, 64);

    TFixtureDb empty;
    empty.Topics = {u"Precedenza"};
    const auto emptyBank = empty.Write(run.Dir / "vuota.db");
    WriteFile(run.Dir / "altro.db", std::string(40000, 'x'));
    const std::pair<std::filesystem::path, const char*> banks[] = {{emptyBank, "holds no statement"},
                                                                   {run.Dir / "altro.db", "not a question database"},
                                                                   {run.Dir / "manca.db", ""}};
    for (const auto& [bank, szSays] : banks)
    {
        const TToolResult r =
            RunTool({"sheets", bank.string(), "--count", "1", "-o", (run.Dir / "schede.pdf").string()});
        EXPECT_EQ(r.nExit, 1) << bank;
        EXPECT_NE(r.Err.find(szSays), std::string::npos) << r.Err;
    }
    EXPECT_EQ(ReadFile(run.Dir / "schede.pdf"), "older");
    EXPECT_EQ(ListFolder(run.Dir.Path()), (std::set<std::string>{"altro.db", "banca.db", "schede.pdf", "vuota.db"}));
}

// The PDF never replaces the bank it is drawn from, by its own name or through a link.
TEST(DbToolSheets, TheOutputIsNeverTheBank)
{
    TSheetsRun run;
    const std::string before = ReadFile(run.Bank);
    std::filesystem::create_hard_link(run.Bank, run.Dir / "rigida.db");
    std::filesystem::create_symlink(run.Bank, run.Dir / "simbolica.db");
    for (const auto& out : {run.Bank, run.Dir / "rigida.db", run.Dir / "simbolica.db", run.Dir / "." / "banca.db"})
    {
        SCOPED_TRACE(out.string());
        const TToolResult r = RunTool({"sheets", run.Bank.string(), "--count", "1", "-o", out.string()});
        EXPECT_EQ(r.nExit, 1);
        EXPECT_NE(r.Err.find("nothing was written"), std::string::npos) << r.Err;
        EXPECT_EQ(ReadFile(run.Bank), before);
    }
    EXPECT_EQ(RunTool({"sheets", (run.Dir / "simbolica.db").string(), "--count", "1", "-o", run.Bank.string()}).nExit,
              1);
    EXPECT_EQ(ReadFile(run.Bank), before);
}
