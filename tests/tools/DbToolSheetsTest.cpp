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
    return Q.bCorrect[2] ? "1 3" : "1";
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

    // The school's name kept by the window is read from the settings: none are kept here.
    TScopedEnv Config{"XDG_CONFIG_HOME", (Dir / "config").string()};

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
        const std::string footer = "Scheda d'esame · Scheda " + std::to_string(k) + " di 2 · codice " +
                                   std::to_string(6 + k) + " · Candidato:";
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
    // Both keys on one page, each after its sheet's name.
    ASSERT_LT(nPage, pages.size());
    EXPECT_NE(pages[nPage].find("Chiavi delle risposte"), std::string::npos) << pages[nPage];
    for (int k = 1; k <= 2; ++k)
    {
        std::string key = "Scheda " + std::to_string(k) + " di 2 · codice " + std::to_string(6 + k);
        const std::vector<TFixtureQuestion> drawn = Draw(run.Db, run.Bank, static_cast<uint32_t>(6 + k));
        for (std::size_t i = 0; i < drawn.size(); ++i)
            key += " " + std::to_string(i + 1) + ". " + KeyOf(drawn[i]);
        EXPECT_NE(pages[nPage].find(key), std::string::npos) << "key " << k << ":\n" << key << "\n" << pages[nPage];
    }
    EXPECT_EQ(nPage + 1, pages.size()) << "the keys share one page, nothing after them";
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
        if (page.find("Scheda 3 di 3 · codice 1 ") != std::string::npos && page.find("Chiavi") == std::string::npos)
            third += page.substr(0, page.find("Scheda d'esame · Scheda"));
    for (const std::string& page : c)
        if (page.find("Chiavi") == std::string::npos)
            alone += page.substr(0, page.find("Scheda d'esame · Scheda"));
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

namespace
{

// The words of Page whose text is Text.
std::vector<TPdfWord> Find(const std::vector<TPdfWord>& Page, const std::string& Text)
{
    std::vector<TPdfWord> found;
    for (const TPdfWord& word : Page)
        if (word.Text == Text)
            found.push_back(word);
    return found;
}

bool SameLine(const TPdfWord& a, const TPdfWord& b)
{
    return std::abs(a.yMax - b.yMax) < 1.5;
}

// The grid's cell numbers of a page: the bold words "1", "2", ... standing above the first
// statement (below the candidate's line), each at most once.
std::vector<TPdfWord> GridNumbers(const std::vector<TPdfWord>& Page, double Above, double Below, int nCells)
{
    std::vector<TPdfWord> numbers;
    for (int n = 1; n <= nCells; ++n)
        for (const TPdfWord& word : Find(Page, std::to_string(n)))
            if (word.yMin > Above && word.yMax < Below && word.yMax - word.yMin > 10.5) // not a box's small label
                numbers.push_back(word);
    return numbers;
}

} // namespace

TEST(DbToolSheets, PageOneHoldsTheSchoolTheCodeOnOneLineAndTheAnswerGridAndTheKeysLieAlongIt)
{
    TSheetsRun run;
    const TToolResult r = run.Run({"--count", "3", "--seed", "4294967290", "--autoscuola", "Scuola Guida Lupo"});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    const std::filesystem::path pdf = run.Dir / "schede.pdf";
    const auto words = PdfWords(pdf);
    const auto pages = PdfPageTexts(pdf);
    ASSERT_FALSE(words.empty());
    const std::vector<TPdfWord>& first = words[0];

    // The code on the title's line, whole: a big number does not wrap.
    const auto code = Find(first, "4294967290");
    const auto title = Find(first, "d'esame");
    ASSERT_EQ(code.size(), 2u); // the heading's, and the footer's
    ASSERT_FALSE(title.empty());
    EXPECT_LT(title[0].yMin, code[0].yMax);
    EXPECT_GT(title[0].yMax, code[0].yMin);
    EXPECT_TRUE(SameLine(Find(first, "codice").at(0), code[0]));
    // School, candidate and date on one line, the school's name after its label.
    const auto candidate = Find(first, "Candidato");
    const auto school = Find(first, "Lupo");
    ASSERT_FALSE(candidate.empty());
    ASSERT_EQ(school.size(), 1u);
    EXPECT_TRUE(SameLine(candidate[0], school[0]));
    EXPECT_TRUE(SameLine(candidate[0], Find(first, "Data").at(0)));
    EXPECT_GT(school[0].xMin, Find(first, "Autoscuola").at(0).xMax);
    EXPECT_LT(school[0].xMax, candidate[0].xMin);

    // The grid: thirty cells in three rows of ten, left to right, between the candidate's line and
    // the instructions, each with its boxes' labels; then the boxes for errors and verdict.
    const double instructions = Find(first, "Segnare").at(0).yMin;
    const std::vector<TPdfWord> numbers = GridNumbers(first, candidate[0].yMax, instructions, 30);
    ASSERT_EQ(numbers.size(), 30u) << pages[0];
    const std::vector<TFixtureQuestion> drawn = Draw(run.Db, run.Bank, 4294967290u);
    double cellWidth = numbers[1].xMin - numbers[0].xMin;
    for (std::size_t i = 0; i < numbers.size(); ++i)
    {
        const TPdfWord& number = numbers[i];
        EXPECT_TRUE(SameLine(number, numbers[i / 10 * 10])) << "cell " << i + 1;
        if (i % 10)
        {
            EXPECT_NEAR(number.xMax - numbers[i - 1].xMax, cellWidth, 1.5) << "cell " << i + 1;
        }
        else if (i)
        {
            EXPECT_GT(number.yMin, numbers[i - 10].yMax) << "row of cell " << i + 1;
        }
        // The labels of its boxes, small, just above and right of the number, inside the cell.
        std::string labels;
        for (const TPdfWord& word : first)
            if (word.yMax - word.yMin < 10.5 && word.yMax <= number.yMax && word.yMin > number.yMin - 12 &&
                word.xMin > number.xMax && word.xMax < number.xMax + cellWidth * 0.95)
                labels += word.Text;
        EXPECT_EQ(labels, drawn[i].Answers[2].empty() ? "VF" : "123") << "cell " << i + 1;
    }
    const auto errors = Find(first, "Errori"), verdict = Find(first, "Esito");
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_EQ(verdict.size(), 1u);
    EXPECT_GT(errors[0].yMin, numbers.back().yMax);
    EXPECT_LT(errors[0].yMax, instructions);
    EXPECT_TRUE(SameLine(errors[0], verdict[0]));
    EXPECT_NE(pages[0].find("Errori Esito superato non superato"), std::string::npos) << pages[0];

    // The keys, three on one page: each a grid of the same cells, so that it lies along the sheet's.
    const std::vector<TPdfWord>& keyPage = words.back();
    EXPECT_NE(pages.back().find("Chiavi delle risposte"), std::string::npos);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(Find(keyPage, std::to_string(4294967289u + k)).size(), 1u) << "key " << k;
    const auto keyNumbers = Find(keyPage, "1.");
    ASSERT_EQ(keyNumbers.size(), 3u);
    for (int n = 2; n <= 30; ++n)
    {
        const auto cells = Find(keyPage, std::to_string(n) + ".");
        ASSERT_EQ(cells.size(), 3u) << n;
        // Cell n of the key stands where cell n of the grid does, across and by row.
        EXPECT_NEAR(cells[0].xMin - keyNumbers[0].xMin, numbers[n - 1].xMin - numbers[0].xMin, cellWidth * 0.25) << n;
        EXPECT_EQ(cells[0].yMin > keyNumbers[0].yMax + 1, n > 10) << n;
    }
}

TEST(DbToolSheets, EveryPageNamesTheSheetAndTheCandidatesLine)
{
    TSheetsRun run;
    ASSERT_EQ(run.Run({"--count", "2", "--seed", "30"}).nExit, 0);
    const std::filesystem::path pdf = run.Dir / "schede.pdf";
    const auto footers = PdfFooters(pdf);
    const auto words = PdfWords(pdf);
    ASSERT_GT(footers.size(), 3u);
    int nSheetPages = 0;
    for (std::size_t p = 0; p + 1 < footers.size(); ++p)
    {
        ++nSheetPages;
        const std::string& footer = footers[p].Footer;
        EXPECT_TRUE(footer.rfind("Scheda d'esame · Scheda 1 di 2 · codice 30 · Candidato: Pagina ", 0) == 0 ||
                    footer.rfind("Scheda d'esame · Scheda 2 di 2 · codice 31 · Candidato: Pagina ", 0) == 0)
            << "page " << p + 1 << ": " << footer;
        // Room to write the name: the page number stands well to the right of "Candidato:".
        const auto label = Find(words[p], "Candidato:");
        const auto page = Find(words[p], "Pagina");
        ASSERT_FALSE(label.empty());
        ASSERT_FALSE(page.empty());
        EXPECT_GT(page.back().xMin - label.back().xMax, 100) << "page " << p + 1;
    }
    EXPECT_GT(nSheetPages, 2);
}

TEST(DbToolSheets, ALastPageNeverHoldsACardAloneWhenThePageBeforeCanTakeIt)
{
    // Banks of n statements with pictures and one line each (7, 15 and 22 leave one card alone
    // unless the gaps give way): every sheet's last page holds at
    // least two cards, or its page before is so full that even squeezed it could not take one more.
    for (const int nStatements : {6, 7, 8, 14, 15, 16, 22})
    {
        TTempDir dir;
        const TScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
        TFixtureDb db;
        db.Topics = {u"Segnali"};
        for (int i = 1; i <= nStatements; ++i)
        {
            TFixtureQuestion q = MakeQuestion(i, 1);
            q.Question = u"Il segnale disegnato vale per tutti.";
            q.Answers[0] = u"Vero";
            q.Answers[1] = u"Falso";
            q.Answers[2].clear();
            std::vector<uint8_t> pixels(200 * 150 * 3, static_cast<uint8_t>(40 + i));
            SetPicture(q, EncodeJpeg(pixels, 200, 150, 3, 75));
            db.Questions.push_back(q);
        }
        const auto bank = db.Write(dir / "banca.db");
        const TToolResult r =
            RunTool({"sheets", bank.string(), "--count", "1", "--seed", "1", "-o", (dir / "s.pdf").string()});
        ASSERT_EQ(r.nExit, 0) << r.Err;
        const auto words = PdfWords(dir / "s.pdf");
        ASSERT_GE(words.size(), 2u);
        // Cards on each of the sheet's pages (the last page is the key's): their numbers, bold,
        // at the left margin, below the grid.
        std::vector<int> cards;
        for (std::size_t p = 0; p + 1 < words.size(); ++p)
        {
            const double top = p == 0 ? Find(words[p], "Per").at(0).yMax : 0;
            int nCards = 0;
            for (const TPdfWord& word : words[p])
                if (word.yMin > top && word.xMin < 60 && word.yMax - word.yMin > 10 && word.Text != "Scheda" &&
                    std::isdigit(static_cast<unsigned char>(word.Text[0])))
                    ++nCards;
            cards.push_back(nCards);
        }
        int nTotal = 0;
        for (const int n : cards)
            nTotal += n;
        EXPECT_EQ(nTotal, nStatements) << nStatements << " statements";
        if (cards.size() >= 2)
        {
            EXPECT_GE(cards.back(), 2) << nStatements << " statements: one card alone on the last page";
        }
        for (const TPdfFooterCheck& footer : PdfFooters(dir / "s.pdf"))
            EXPECT_TRUE(footer.bBodyAbove) << nStatements << " statements: " << footer.Intruder;
    }
}

TEST(DbToolSheets, ASmallBankSaysSoAndTheInstructionsFitItsKindOfQuestion)
{
    const struct
    {
        bool bTrueFalse;
        const char* szInstructions;
    } cases[] = {
        {true, "Per ogni affermazione segnare con una X nella griglia qui sopra la casella V se è vera, F se è falsa."},
        {false, "Per ogni domanda segnare con una X nella griglia qui sopra la casella di ogni risposta esatta (1, 2 "
                "o 3): le risposte esatte possono essere più d'una."},
    };
    for (const auto& c : cases)
    {
        TTempDir dir;
        const TScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
        TFixtureDb db;
        db.Topics = {u"Segnali"};
        for (int i = 1; i <= 3; ++i)
        {
            TFixtureQuestion q = MakeQuestion(i, 1);
            if (c.bTrueFalse)
            {
                q.Answers[0] = u"Vero";
                q.Answers[1] = u"Falso";
                q.Answers[2].clear();
            }
            db.Questions.push_back(q);
        }
        const auto bank = db.Write(dir / "tre.db");
        const TToolResult r =
            RunTool({"sheets", bank.string(), "--count", "2", "--seed", "5", "-o", (dir / "s.pdf").string()});
        ASSERT_EQ(r.nExit, 0) << r.Err;
        EXPECT_NE(r.Out.find("note: the bank holds only 3 statements, so each sheet has 3 instead of 30"),
                  std::string::npos)
            << r.Out;
        const auto pages = PdfPageTexts(dir / "s.pdf");
        ASSERT_EQ(pages.size(), 3u); // two sheets of a page each, and their keys
        for (std::size_t p = 0; p < 2; ++p)
        {
            EXPECT_NE(
                pages[p].find("Il database ha solo 3 domande: questa scheda ne ha 3 invece delle 30 di un esame."),
                std::string::npos)
                << pages[p];
            EXPECT_NE(pages[p].find(c.szInstructions), std::string::npos) << pages[p];
        }
    }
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
