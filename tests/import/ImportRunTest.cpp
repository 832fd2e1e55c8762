// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Whole imports: layouts, pictures, numbers across updates, and what an error or a cancel leaves.
#include "ImportTestSupport.h"
#include "bank/TDataBanker.h"
#include "bank/TQuizRules.h"
#include "import/TQuestionImport.h"
#include "platform/core/Exceptions.h"
#include "support/DbFixture.h"
#include "support/GifWriter.h"
#include "support/ImportFixture.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace
{

// An imported bank, each question also put into a record as tools that read records see it.
struct TLoaded
{
    TDataBanker Bank;
    TVecDBRecords Records;
    // Checks with EXPECT because gtest's fatal ASSERT macros can't be used in a constructor. A
    // failed load is reported here but the test goes on, so tests check size() before they index
    // the records.
    explicit TLoaded(const std::filesystem::path& FileName)
    {
        EXPECT_TRUE(Bank.Load(FileName));
        // Selects the positions of the whole bank in file order, so Records[i] is the i-th card
        // the import wrote and the tests can compare by index.
        TVecInt all;
        Bank.SelectSequential(all, Bank.GetRecordCount());
        Bank.CopyRecords(all, Records);
    }
    const TDBRecord& operator[](std::size_t i) const { return Records[i]; }
    std::size_t size() const { return Records.size(); }
};

// Gives the field as UTF-8, so that it compares directly with this file's string literals, accents
// included.
std::string Text(const char16_t* pField)
{
    return QString::fromStdU16String(std::u16string(DBFieldText(pField))).toStdString();
}

class ImportRun : public ::testing::Test
{
protected:
    TTempDir Dir;
    // Must stay declared after Dir: members are initialised in order of declaration, and the list
    // is written into the folder Dir has made.
    std::filesystem::path List = WriteSmallList(Dir.Path());
    // A plain first import: neither NumbersFrom nor Withdrawn is set, so numbering starts afresh.
    // Each call builds a new object, which lets a test change its copy without affecting later
    // runs.
    TImportOptions Options(TImportLayout Layout = TImportLayout::Statements)
    {
        TImportOptions options;
        options.Source = List;
        options.Output = Dir / "banca.db";
        options.Layout = Layout;
        return options;
    }
};

// In this layout each of the 8 statements becomes a card of its own with the fixed answers Vero
// and Falso. Pictures count the records that show one (four with the first figure, one with the
// second), figures the distinct images.
TEST_F(ImportRun, StatementsBecomeTrueFalseCards)
{
    const std::optional<TImportSummary> summary = TQuestionImport::Run(Options());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->SummaryLine(),
              "imported 8 statements in 2 chapters: 8 records, 2 topics, 5 pictures (2 figures)");

    TLoaded bank(Dir / "banca.db");
    ASSERT_EQ(bank.size(), 8u);
    TVecStrings topics;
    EXPECT_EQ(bank.Bank.GetTopics(topics), 2);
    // GetTopics hands out names in the ANSI encoding, so the accented one is converted before
    // comparing. The plain ASCII name reads the same in both.
    EXPECT_EQ(topics, (TVecStrings{"Segnali di pericolo",
                                   Utf8ToAnsi("Limiti di velocità, pericolo e intralcio alla circolazione")}));
    for (std::size_t i = 0; i < bank.size(); ++i)
    {
        // With no earlier bank to take numbers from, they run from 1 in list order: the card at
        // position 0 has number 1, the last one number 8.
        EXPECT_EQ(bank[i].nId, static_cast<int32_t>(i + 1));
        EXPECT_EQ(Text(bank[i].wszAnswer[0]), "Vero");
        EXPECT_EQ(Text(bank[i].wszAnswer[1]), "Falso");
        EXPECT_EQ(Text(bank[i].wszAnswer[2]), "");
        // A sum of 1 means that exactly one of Vero and Falso is marked, whichever it is. The
        // lines after the loop check which one for a false and a true statement.
        EXPECT_EQ(bank[i].bCorrect[0] + bank[i].bCorrect[1], 1);
    }
    EXPECT_EQ(Text(bank[1].wszQuestion), "Il cartello obbliga a svoltare");
    EXPECT_EQ(bank[1].bCorrect[1], 1);
    EXPECT_EQ(bank[2].bCorrect[0], 1);
    EXPECT_EQ(bank[7].nTopicId, 2);
    // One figure, converted once: the same bytes on every record that shows it.
    EXPECT_TRUE(bank[0].bHasImage);
    // Statements 1 and 4 show the same figure. The comparison covers the first record's image
    // size, since the rest of the field is not part of the picture.
    EXPECT_EQ(std::memcmp(bank[0].ImageData, bank[3].ImageData, static_cast<std::size_t>(bank[0].nImageSize)), 0);
    EXPECT_TRUE(bank[4].bHasImage);
    EXPECT_FALSE(bank[5].bHasImage);
}

// A card takes up to three consecutive statements of one group that share a figure. The first
// group has four with one figure and a fifth with another, giving cards of 3, 1 and 1. The
// statement about rain makes one more and the two of the second chapter the last, 5 in all. Three
// of them show a picture.
TEST_F(ImportRun, GroupsCutRunsOfOneFigureIntoCardsOfThree)
{
    const std::optional<TImportSummary> summary = TQuestionImport::Run(Options(TImportLayout::Groups));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->SummaryLine(),
              "imported 8 statements in 2 chapters: 5 records, 2 topics, 3 pictures (2 figures)");

    TLoaded bank(Dir / "banca.db");
    ASSERT_EQ(bank.size(), 5u);
    struct TExpected
    {
        // Unused answers are expected as empty strings with bCorrect 0, so a short card is checked
        // in all three places and leftovers from the card before would show up.
        const char* Answers[3];
        uint8_t bCorrect[3];
        bool bPicture;
    };
    const TExpected expected[] = {
        {{"Il cartello avvisa di una curva vicina", "Il cartello obbliga a svoltare", "Conviene moderare la velocità"},
         {1, 0, 1},
         true},
        {{"Il cartello vale solo di notte", "", ""}, {0, 0, 0}, true},           // the run's rest
        {{"Il cartello indica un parcheggio", "", ""}, {0, 0, 0}, true},         // another figure: a run of its own
        {{"Con la pioggia la strada scivola di più", "", ""}, {1, 0, 0}, false}, // another group
        {{"In città si va piano vicino alle scuole", "Il limite non vale mai di giorno", ""}, {1, 0, 0}, false},
    };
    for (std::size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(bank[i].wszQuestion), "Quali affermazioni sono vere?");
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_EQ(Text(bank[i].wszAnswer[a]), expected[i].Answers[a]);
            EXPECT_EQ(bank[i].bCorrect[a], expected[i].bCorrect[a]);
        }
        EXPECT_EQ(bank[i].bHasImage != 0, expected[i].bPicture);
    }
    // Copies exactly nImageSize bytes into a string, so comparing two pictures compares their
    // lengths as well as their contents. The first two cards are cut from one run and share a
    // figure; the third has another.
    auto picture = [&](std::size_t i) {
        return std::string(reinterpret_cast<const char*>(bank[i].ImageData),
                           static_cast<std::size_t>(bank[i].nImageSize));
    };
    EXPECT_EQ(picture(0), picture(1));
    EXPECT_NE(picture(1), picture(2));
}

// The numero column sets the card numbers and the rows stay in file order, hence 31 before 12. The
// second row leaves figura empty, so two records give one picture. Its esatte value 2 counts from
// 1 and marks bCorrect[1].
TEST_F(ImportRun, ASheetOfQuestionsKeepsItsNumbersAndFigures)
{
    WriteBytes(Dir / "foglio.csv",
               "numero;argomento;domanda;risposta1;risposta2;risposta3;esatte;figura\n"
               "31;Segnali;Che cosa indica il cartello?;un pericolo;un divieto;un obbligo;1;img/uno.png\n"
               "12;Sosta;Dove si può sostare?;sul marciapiede;negli spazi segnati;in doppia fila;2;\n");
    TImportOptions options = Options();
    options.Source = Dir / "foglio.csv";
    // Leaves the layout to the import, since Options() would otherwise ask for Statements. Further
    // down, Groups is set on the same sheet to show that it is refused and not quietly ignored.
    options.Layout.reset();
    const auto summary = TQuestionImport::Run(options);
    EXPECT_EQ(summary->SummaryLine(), "imported 2 questions: 2 records, 2 topics, 1 pictures (1 figures)");
    TLoaded bank(Dir / "banca.db");
    ASSERT_EQ(bank.size(), 2u);
    EXPECT_EQ(bank[0].nId, 31);
    EXPECT_EQ(bank[1].nId, 12);
    TVecStrings topics;
    bank.Bank.GetTopics(topics);
    EXPECT_EQ(topics, (TVecStrings{"Segnali", "Sosta"}));
    EXPECT_EQ(Text(bank[1].wszAnswer[2]), "in doppia fila");
    EXPECT_EQ(bank[1].bCorrect[1], 1);

    options.Layout = TImportLayout::Groups;
    EXPECT_NE(ErrorOf(options).find("il formato a gruppi vale solo per l'elenco ufficiale"), std::string::npos);
}

// Importing an unchanged list with the numbers of its own bank must be a fixed point: all kept,
// none new, none withdrawn, and a file equal byte for byte. A difference would mean that numbering
// or writing depends on something besides the input.
TEST_F(ImportRun, ReimportingWithItsOwnNumbersGivesTheSameBytes)
{
    for (const TImportLayout layout : {TImportLayout::Statements, TImportLayout::Groups})
    {
        // Run for each layout with no earlier numbers, so the second round's group cards are not
        // matched against the statement cards left in banca.db by the first.
        ASSERT_TRUE(TQuestionImport::Run(Options(layout)));
        TImportOptions again = Options(layout);
        again.Output = Dir / "ancora.db";
        again.NumbersFrom = Dir / "banca.db";
        again.Withdrawn = Dir / "ritirati.txt";
        const auto summary = TQuestionImport::Run(again);
        EXPECT_EQ(summary->nKept, summary->nRecords);
        // Both counts are unsigned, so their sum is 0 only when each of them is 0.
        EXPECT_EQ(summary->nNew + summary->nWithdrawn, 0u);
        EXPECT_EQ(ReadBytes(Dir / "ancora.db"), ReadBytes(Dir / "banca.db"));
        EXPECT_EQ(ReadBytes(Dir / "ritirati.txt"), "");
    }
}

TEST_F(ImportRun, AnUpdateKeepsNumbersSoASavedErrorListStillSelects)
{
    ASSERT_TRUE(TQuestionImport::Run(Options()));
    TLoaded before(Dir / "banca.db");
    // The candidate got two statements wrong and saved them as an error list.
    TErrorList errors;
    // Positions 3 and 6 hold numbers 4 and 7. The saved list stores these numbers, not positions,
    // and that is why an update has to keep them.
    errors.Add(before[3].nId); // "Il cartello vale solo di notte"
    errors.Add(before[6].nId); // "In città si va piano vicino alle scuole"
    WriteBytes(Dir / "errori.txt", errors.FileBytes());

    // The update: a new statement first, one withdrawn, one reworded, one moved to a new figure.
    std::string json = ReadBytes(List);
    // Replaces the first match only. The check inside stops the edit when the list's wording has
    // changed, since a silent miss would leave the update without the change that the counts below
    // rely on. ASSERT here leaves the lambda, not the test.
    auto replace = [&](const std::string& From, const std::string& To)
    {
        const std::size_t at = json.find(From);
        ASSERT_NE(at, std::string::npos) << From;
        json.replace(at, From.size(), To);
    };
    // The match starts at the opening bracket, so the new statement becomes the first of its group
    // and shifts those after it. Numbers taken from position would then go wrong.
    replace("[\n      {\"q\": \"Il cartello avvisa",
            "[\n      {\"q\": \"Il cartello è triangolare\", \"a\": true, \"img\": \"/img/uno.png\"},\n"
            "      {\"q\": \"Il cartello avvisa");
    // Takes out the whole line with its comma and line break, so the array stays valid JSON.
    replace("      {\"q\": \"Il cartello obbliga a svoltare\", \"a\": false, \"img\": \"/img/uno.png\"},\n", "");
    replace("Conviene moderare", "Bisogna moderare");
    // Same text and answer, different figure: this counts as another question, so its old number
    // is withdrawn and a new one given.
    replace("\"Il cartello indica un parcheggio\", \"a\": false, \"img\": \"/img/due.png\"",
            "\"Il cartello indica un parcheggio\", \"a\": false, \"img\": \"/img/uno.png\"");
    WriteBytes(List, json);

    TImportOptions update = Options();
    update.Output = Dir / "nuova.db";
    update.NumbersFrom = Dir / "banca.db";
    update.Withdrawn = Dir / "ritirati.txt";
    const auto summary = TQuestionImport::Run(update);
    EXPECT_EQ(summary->nKept, 5u);
    EXPECT_EQ(summary->nNew, 3u);
    EXPECT_EQ(summary->nWithdrawn, 3u);
    EXPECT_EQ(ReadBytes(Dir / "ritirati.txt"), "2\n3\n5\n");

    TLoaded after(Dir / "nuova.db");
    // New cards are numbered on from the highest earlier number, 8: the added one gets 9, the
    // reworded one 10 and the one with another figure 11. Withdrawn 2, 3 and 5 are not given out
    // again, since a saved list naming them would then select a different question.
    const int32_t expectedIds[] = {9, 1, 10, 4, 11, 6, 7, 8};
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].nId, expectedIds[i]) << Text(after[i].wszQuestion);

    // The saved list, read as an index file, selects the same two statements in the new bank.
    TQuizRequest request;
    request.bByIds = true;
    TQuizRules::ReadIndexFile(Dir / "errori.txt", "errori.txt", request.Ids);
    TVecInt positions;
    ASSERT_EQ(TQuizRules::Compose(after.Bank, request, positions), TComposeResult::Composed);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(Text(after[static_cast<std::size_t>(positions[0])].wszQuestion), "Il cartello vale solo di notte");
    EXPECT_EQ(Text(after[static_cast<std::size_t>(positions[1])].wszQuestion),
              "In città si va piano vicino alle scuole");
}

TEST_F(ImportRun, ErrorsAndCancelsLeaveTheOutputAsItWas)
{
    // Any bytes will do here, as no earlier numbers are read. They just make a replaced output
    // easy to tell from an untouched one.
    WriteBytes(Dir / "banca.db", "older bank");
    std::filesystem::remove(Dir / "img" / "due.png");
    // The whole message is compared: it leads from the list through chapter, group and statement
    // to the figure as written there, then gives the path tried and the cause.
    EXPECT_EQ(ErrorOf(Options()), List.string() +
                                      ": capitolo \"segnali-pericolo\", gruppo \"curva-pericolosa\", affermazione 5: "
                                      "figura \"/img/due.png\": impossibile leggere " +
                                      (Dir / "img" / "due.png").string() + ": il file o la cartella non esiste");
    EXPECT_EQ(ReadBytes(Dir / "banca.db"), "older bank");

    // Cancelled at every step in turn: never a file.
    for (std::size_t nStop = 1;; ++nStop)
    {
        TImportOptions options = Options();
        // The second figure is still missing, so without this each run would end in the error
        // above and never reach the later steps.
        options.bSkipMissingPictures = true;
        std::size_t nSteps = 0;
        // The callback returns false to cancel. With nStop 3 it answers true, true, false and so
        // stops at the third call. Once nStop exceeds the number of calls an import makes, the run
        // completes and returns a summary, which ends the loop.
        const auto summary = TQuestionImport::Run(options, [&](std::size_t, std::size_t) { return ++nSteps < nStop; });
        if (summary)
        {
            EXPECT_EQ(summary->Skipped.size(), 1u);
            // One fewer than the 5 of a full import: the statement with the missing figure is
            // still imported, but without a picture.
            EXPECT_EQ(summary->nPictures, 4u);
            EXPECT_NE(ReadBytes(Dir / "banca.db"), "older bank");
            break;
        }
        EXPECT_EQ(ReadBytes(Dir / "banca.db"), "older bank") << nStop;
        // Bounds the loop, which would not end if a run never completed.
        ASSERT_LT(nStop, 10u);
    }
    for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(ImportRun, AFigureOutsideTheListsFolderIsRefused)
{
    std::string json = ReadBytes(List);
    // 12 is the length of "/img/due.png", so the path is replaced exactly and the JSON around it
    // stays valid.
    json.replace(json.find("/img/due.png"), 12, "../../etc/passwd");
    WriteBytes(List, json);
    EXPECT_NE(ErrorOf(Options()).find("figura \"../../etc/passwd\": fuori dalla cartella dell'elenco"),
              std::string::npos);
}

} // namespace

TEST(ImportExplained, TheExplainedListGivesChaptersNumbersExplanationsAndTranslationsInOneStep)
{
    NeedGuiApplication();
    TTempDir dir;
    std::filesystem::create_directories(dir / "img");
    // Each of the 60 by 40 pixels uses index 1, the second of the two RGB triples in the palette
    // passed below.
    std::vector<uint8_t> indices(60 * 40, 1);
    WriteBytes(dir / "img" / "curva.gif", EncodeGif(indices, 60, 40, {255, 255, 255, 200, 20, 20}));
    WriteBytes(dir / "img" / "divieto.svg", DrawnSvg(80, 80));
    // Covers the variants in one list: figure paths with and without a leading slash, a GIF and an
    // SVG, a chapter without a figure, a statement without an official number, and two chapters
    // with the same title.
    WriteBytes(dir / "spiegato.json",
               ExplainedJson({
                   {5,
                    "Segnali di pericolo",
                    "/img/curva.gif",
                    {{"401", "La curva disegnata piega a destra", true, "Lo si vede dal disegno.",
                      "The bend drawn turns right", "The drawing shows it."},
                     {"402", "La curva disegnata obbliga a fermarsi", false, "Avverte soltanto.", "", ""}}},
                   {6,
                    "Segnali di divieto",
                    "img/divieto.svg",
                    {{"403", "Il cerchio rosso vieta il transito", true, "Rosso e tondo: divieto.", "", ""}}},
                   {7, "Segnali di pericolo", "", {{"", "Si rallenta prima di una curva", true, "", "", ""}}},
               }));
    TImportOptions options;
    options.Source = dir / "spiegato.json";
    options.Output = dir / "banca.db";
    const std::optional<TImportSummary> summary = TQuestionImport::Run(options);
    ASSERT_TRUE(summary);
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(options.Output));
    EXPECT_EQ(bank.FileFormat(), 2);
    // Three chapters give two topics, because chapters 5 and 7 have the same title and are merged.
    // The last question therefore belongs to topic 1 again.
    EXPECT_EQ(bank.TopicNames(), (std::vector<std::u16string>{u"Segnali di pericolo", u"Segnali di divieto"}));
    ASSERT_EQ(bank.GetRecordCount(), 4);
    EXPECT_EQ(bank.GetFigureCount(), 2);
    const TQuestion& first = bank.GetQuestion(0);
    EXPECT_EQ(first.OfficialNumber, u"401");
    EXPECT_EQ(first.Explanation, u"Lo si vede dal disegno.");
    EXPECT_EQ(first.Translation.Language, u"en");
    EXPECT_EQ(first.Translation.Question, u"The bend drawn turns right");
    EXPECT_EQ(first.Translation.Explanation, u"The drawing shows it.");
    EXPECT_TRUE(first.ShowsPicture());
    EXPECT_EQ(bank.GetQuestion(1).Picture, first.Picture) << "one figure, stored once";
    EXPECT_EQ(bank.GetQuestion(2).OfficialNumber, u"403");
    EXPECT_TRUE(bank.GetQuestion(2).ShowsPicture()) << "the SVG figure";
    EXPECT_EQ(bank.GetQuestion(3).nTopicId, 1);
    // Each figure group is a group of its chapter, named by its id.
    EXPECT_EQ(first.nGroupId, 1);
    EXPECT_EQ(bank.GetQuestion(1).nGroupId, 1);
    // Groups are counted within the topic. Chapter 7 joins the topic of chapter 5, whose figure
    // group is already 1, so its own group becomes 2.
    EXPECT_EQ(bank.GetQuestion(3).nGroupId, 2);
    EXPECT_TRUE(bank.GetQuestion(3).OfficialNumber.empty());
    EXPECT_FALSE(bank.GetQuestion(3).ShowsPicture());
}
