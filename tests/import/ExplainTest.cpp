// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Explaining a bank: statements found by text and answers, a text beside two figures told apart by
// its group, what cannot be found or told reported, and nothing else of the bank changed.
#include "ImportTestSupport.h"
#include "bank/TDataBanker.h"
#include "bank/TRecordKey.h"
#include "import/TBankExplainer.h"
#include "platform/core/Exceptions.h"
#include "support/DbFixture.h"
#include "support/ImportFixture.h"
#include "support/JpegWriter.h"

#include <QString>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// One flat colour fills a 40 x 30 RGB picture, so two signs differ only by the colour passed in.
std::vector<uint8_t> Sign(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> pixels(40 * 30 * 3);
    // The buffer holds 3600 bytes, a multiple of 3, so the last step starts at 3597 and i + 2
    // still falls inside.
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b;
    return EncodeJpeg(pixels, 40, 30, 3);
}

// Builds a true/false statement as a question with two answers, "Vero" always first and "Falso"
// second. Exactly one of them is marked correct, and an empty Figure leaves the picture fields at
// their defaults.
TFixtureQuestion Statement(int32_t nId, int32_t nTopic, const std::u16string& Text, bool bTrue,
                           const std::vector<uint8_t>& Figure = {})
{
    TFixtureQuestion q;
    q.nId = nId;
    q.nTopicId = nTopic;
    q.Question = Text;
    q.Answers[0] = u"Vero";
    q.Answers[1] = u"Falso";
    // The truth of the statement lies in which answer is marked: with bTrue false, as for
    // statement 15, the marks become 0 and 1, so "Falso" is the right answer.
    q.bCorrect[0] = bTrue ? 1 : 0;
    q.bCorrect[1] = bTrue ? 0 : 1;
    if (!Figure.empty())
        SetPicture(q, Figure);
    return q;
}

// A bank of our own: one text ("Il segnale raffigurato è di pericolo") stands beside two signs.
TFixtureDb SignsBank()
{
    // Each sign is shared by two statements: one whose text occurs once in the bank and one whose
    // text occurs twice. The unique neighbour is what ties a group of the source to a sign, so
    // changing either pairing changes what the tests below can match.
    const std::vector<uint8_t> yellow = Sign(240, 200, 0), blue = Sign(0, 60, 200);
    TFixtureDb db;
    db.Topics = {u"Segnali", u"Sorpasso"};
    // The tests read these records back by position, from 0 to 4. Position 1 is the ambiguous text
    // under yellow, position 2 the same text under blue.
    db.Questions = {Statement(11, 1, u"Il triangolo giallo annuncia un cantiere", true, yellow),
                    Statement(12, 1, u"Il segnale raffigurato è di pericolo", true, yellow),
                    Statement(13, 1, u"Il segnale raffigurato è di pericolo", true, blue),
                    Statement(14, 1, u"Il disco blu obbliga a proseguire diritto", true, blue),
                    Statement(15, 2, u"Si può sorpassare l'autocarro in curva", false)};
    return db;
}

// Loads a bank on construction and hands out its statements by position. GoogleTest's ASSERT
// macros cannot be used in a constructor, so a failed load marks the test as failed but does not
// stop it.
struct TLoaded
{
    TDataBanker Bank;
    explicit TLoaded(const std::filesystem::path& File) { EXPECT_TRUE(Bank.Load(File)); }
    // The argument is the position in the bank, not nId: Q(1) is the statement numbered 12. Keep
    // the TLoaded alive while using the reference.
    const TQuestion& Q(int n) const { return Bank.GetQuestion(n); }
};

// Turns UTF-16 into UTF-8 so that bank texts compare with plain literals and stay readable in a
// failure. The length is passed along because a string view need not end in a null.
std::string U8(std::u16string_view Text)
{
    return QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size())).toStdString();
}

// Returns the message of the Exception that Action throws. Any other type passes through and fails
// the test, and the text returned on success contains none of the phrases the callers search for,
// so an unexpected success fails too.
std::string ErrorOf(const std::function<void()>& Action)
{
    try
    {
        Action();
    }
    catch (const Exception& e)
    {
        return e.Message();
    }
    return "(no error)";
}

// Everything the explanation must leave as it was: numbers, texts, chapters, pictures, identities.
void ExpectSameStatements(const TDataBanker& Before, const TDataBanker& After)
{
    // The loop below reads both banks up to the count of the first, so a different count has to
    // stop here. ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(After.GetRecordCount(), Before.GetRecordCount());
    EXPECT_EQ(After.TopicNames(), Before.TopicNames());
    for (int i = 0; i < Before.GetRecordCount(); ++i)
    {
        SCOPED_TRACE(i);
        const TQuestion &b = Before.GetQuestion(i), &a = After.GetQuestion(i);
        EXPECT_EQ(a.nId, b.nId);
        EXPECT_EQ(a.nTopicId, b.nTopicId);
        EXPECT_EQ(a.Question, b.Question);
        EXPECT_EQ(a.Answers, b.Answers);
        EXPECT_EQ(a.bCorrect, b.bCorrect);
        EXPECT_EQ(a.ShowsPicture(), b.ShowsPicture());
        EXPECT_EQ(a.Picture, b.Picture);
        // What the study history and the numbers of a later edition know the statement by.
        EXPECT_EQ(TRecordKey::Identity(a), TRecordKey::Identity(b));
    }
}

} // namespace

// Chains two runs: a JSON source explains the bank, then a CSV sheet is applied to the result. The
// second run shows what happens to fields that a source leaves out.
TEST(Explain, FromTheExplainedListEachStatementGetsItsOwnAndNothingElseChanges)
{
    TTempDir dir;
    const std::filesystem::path bank = SignsBank().Write(dir / "segnali.db");
    // The source writes the apostrophe and the blanks as another edition might.
    WriteBytes(
        dir / "spiegato.json",
        ExplainedJson({
            {1,
             "Segnali di pericolo",
             "img/giallo.png",
             {{"100", "Il triangolo giallo annuncia un cantiere", true, "Il giallo segna i lavori.",
               "The yellow triangle announces roadworks", "Yellow marks roadworks."},
              {"101", "Il segnale raffigurato è di pericolo", true, "È un triangolo: pericolo.",
               "The sign shown is a danger sign", "A triangle: danger."}}},
            {2,
             "Segnali di obbligo",
             "img/blu.png",
             {{"102", "Il segnale  raffigurato è di pericolo ", true, "Il disco blu obbliga, ma qui vale sì.", "", ""},
              {"103", "Il disco blu obbliga a proseguire diritto", true, "Blu e tondo: obbligo.", "", ""}}},
            {3,
             "Sorpasso",
             "",
             {{"104", "Si può sorpassare l\u2019autocarro in curva", false, "In curva non si vede chi arriva.", "", ""},
              {"105", "Una frase che la banca non ha", true, "", "", ""}}},
        }));
    TExplainOptions options;
    options.Bank = bank;
    options.Source = dir / "spiegato.json";
    options.Output = dir / "spiegata.db";
    options.Report = dir / "resoconto.txt";
    options.Credit = "Scuola Esempio, CC BY-SA 4.0";
    const TExplainSummary summary = TBankExplainer::Run(options);
    // The source holds three groups of two statements. Five of the six meet the five statements of
    // the bank, and "105" has no counterpart there, which gives the one not found.
    EXPECT_EQ(summary.SummaryLine(), "explained 5 of 5 statements; of 6 in the source, 1 not found, 0 not certain");
    // The whole report is compared, so nothing beyond this line may be in it. Places are counted
    // from 1 and within the group: the sixth statement of the source is statement 2 of group 3.
    EXPECT_EQ(ReadBytes(dir / "resoconto.txt"),
              "not found: " + (dir / "spiegato.json").string() +
                  ": gruppo 3 (id \"3\"), affermazione 2: \"Una frase che la banca non ha\"\n");

    const TLoaded before(bank), after(options.Output);
    EXPECT_EQ(after.Bank.FileFormat(), 2);
    // The input bank is read again after the run. The helper ignores official numbers,
    // explanations and translations, which are the fields meant to change.
    ExpectSameStatements(before.Bank, after.Bank);
    // Entry i belongs to record i. Numbers 101 and 102 carry the same text: 101 goes to the yellow
    // sign because 100 stands beside it and the bank shows that text only under yellow, while 102
    // goes to blue by way of 103.
    const char* officials[] = {"100", "101", "102", "103", "104"};
    const char* explanations[] = {"Il giallo segna i lavori.", "È un triangolo: pericolo.",
                                  "Il disco blu obbliga, ma qui vale sì.", "Blu e tondo: obbligo.",
                                  "In curva non si vede chi arriva."};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(U8(after.Q(i).OfficialNumber), officials[i]);
        EXPECT_EQ(U8(after.Q(i).Explanation), explanations[i]);
    }
    EXPECT_EQ(U8(after.Q(1).Translation.Language), "en");
    EXPECT_EQ(U8(after.Q(1).Translation.Question), "The sign shown is a danger sign");
    EXPECT_EQ(U8(after.Q(1).Translation.Explanation), "A triangle: danger.");
    // The source gives 102 empty translation strings, and these must not turn into a translation
    // in the bank.
    EXPECT_TRUE(after.Q(2).Translation.Question.empty());
    EXPECT_EQ(U8(after.Bank.Credit()), "Scuola Esempio, CC BY-SA 4.0");
    // The two statements of one text keep their own figures: one figure each, stored once.
    EXPECT_EQ(after.Bank.GetFigureCount(), 2);
    EXPECT_NE(after.Q(1).Picture, after.Q(2).Picture);

    // Explained again by a sheet that says only a translation: what it does not say stays.
    WriteBytes(dir / "foglio.csv", "argomento;domanda;esatte;traduzione;lingua\n"
                                   "Sorpasso;Si può sorpassare l'autocarro in curva;F;One may overtake the lorry on a "
                                   "bend;EN\n");
    TExplainOptions again;
    again.Bank = options.Output;
    again.Source = dir / "foglio.csv";
    again.Output = dir / "ancora.db";
    // The sheet has one row and brings no explanation, yet it counts as one explained statement:
    // any match counts, whatever the row adds. The F in the row has to agree with the bank, where
    // "Falso" is the right answer.
    EXPECT_EQ(TBankExplainer::Run(again).nExplained, 1u);
    const TLoaded twice(again.Output);
    // Compared with the first bank rather than the intermediate one, so the two runs together are
    // shown to leave the statements alone.
    ExpectSameStatements(before.Bank, twice.Bank);
    EXPECT_EQ(U8(twice.Q(4).Explanation), "In curva non si vede chi arriva.");
    EXPECT_EQ(U8(twice.Q(4).OfficialNumber), "104");
    EXPECT_EQ(U8(twice.Q(4).Translation.Question), "One may overtake the lorry on a bend");
    // The sheet writes "EN" and the bank holds "en", so the code is stored in lower case.
    EXPECT_EQ(U8(twice.Q(4).Translation.Language), "en");
    EXPECT_EQ(U8(twice.Bank.Credit()), "Scuola Esempio, CC BY-SA 4.0") << "the bank's credit is kept";
}

// A sheet has no explicit groups, so rows naming the same figure play that part. No figure file is
// created here, and the topics "Obbligo" and "Pericolo" are not topics of the bank, so the match
// rests on the names and texts in the rows.
TEST(Explain, ASheetTellsTwoFiguresApartByTheRowsOfTheSameFigure)
{
    TTempDir dir;
    const std::filesystem::path bank = SignsBank().Write(dir / "segnali.db");
    // Rows in the order blue first: only the rows beside each figure can tell the two texts apart.
    WriteBytes(dir / "foglio.csv",
               "argomento;domanda;esatte;figura;spiegazione;numero ufficiale;fonte\n"
               "Obbligo;Il segnale raffigurato è di pericolo;V;blu.png;Per il blu;202;Autoscuola Prova\n"
               "Obbligo;Il disco blu obbliga a proseguire diritto;V;blu.png;;203;\n"
               "Pericolo;Il segnale raffigurato è di pericolo;V;giallo.png;Per il giallo;201;\n"
               "Pericolo;Il triangolo giallo annuncia un cantiere;V;giallo.png;;200;\n");
    TExplainOptions options;
    options.Bank = bank;
    options.Source = dir / "foglio.csv";
    options.Output = dir / "spiegata.db";
    const TExplainSummary summary = TBankExplainer::Run(options);
    // Four rows match four statements, two of them with an empty explanation. Statement 15 is not
    // in the sheet and is not counted.
    EXPECT_EQ(summary.nExplained, 4u);
    EXPECT_EQ(summary.nNotFound + summary.nNotCertain, 0u);
    const TLoaded after(options.Output);
    // The third row, 201, has to reach the yellow sign at position 1, and the first row, 202, the
    // blue one at position 2. Handing rows out in file order would swap them.
    EXPECT_EQ(U8(after.Q(1).Explanation), "Per il giallo");
    EXPECT_EQ(U8(after.Q(1).OfficialNumber), "201");
    EXPECT_EQ(U8(after.Q(2).Explanation), "Per il blu");
    EXPECT_EQ(U8(after.Q(2).OfficialNumber), "202");
    EXPECT_EQ(U8(after.Bank.Credit()), "Autoscuola Prova") << "the sheet's source, when no --credit is given";
}

// Runs sources that must not be matched against the same unexplained bank. The explanations "?",
// "Uno" and "Due" are there to be noticed if they reach a statement.
TEST(Explain, WhatCannotBeToldApartGetsNothingAndIsReported)
{
    TTempDir dir;
    const std::filesystem::path bank = SignsBank().Write(dir / "segnali.db");
    const struct
    {
        const char* szName;
        std::vector<TExplainedGroup> Groups;
        // Both counts are of statements in the source, not in the bank: in "twice" a single bank
        // statement is claimed by two, and both are counted as not certain.
        std::size_t nNotFound, nNotCertain;
    } cases[] = {
        // Alone in its group: nothing beside it tells the yellow sign from the blue.
        {"alone", {{1, "Segnali", "x.png", {{"1", "Il segnale raffigurato è di pericolo", true, "?", "", ""}}}}, 0, 1},
        // Beside statements the bank shows by both signs, or by none: still not certain.
        {"both",
         {{1,
           "Segnali",
           "x.png",
           {{"1", "Il segnale raffigurato è di pericolo", true, "?", "", ""},
            {"2", "Il triangolo giallo annuncia un cantiere", true, "", "", ""},
            {"3", "Il disco blu obbliga a proseguire diritto", true, "", "", ""}}}},
         0,
         1},
        // Another answer is another statement.
        {"answer", {{1, "Segnali", "", {{"1", "Il triangolo giallo annuncia un cantiere", false, "?", "", ""}}}}, 1, 0},
        // Two statements of the source on one of the bank: neither can be the one.
        {"twice",
         {{1, "Sorpasso", "", {{"1", "Si può sorpassare l'autocarro in curva", false, "Uno", "", ""}}},
          {2, "Sorpasso", "", {{"2", "Si può sorpassare l'autocarro in curva", false, "Due", "", ""}}}},
         0,
         2},
    };
    // Each run starts from the original bank but writes to the same output and report paths, so
    // from the second case on the files of the previous run are replaced.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        WriteBytes(dir / "spiegato.json", ExplainedJson(c.Groups));
        TExplainOptions options;
        options.Bank = bank;
        options.Source = dir / "spiegato.json";
        options.Output = dir / "spiegata.db";
        options.Report = dir / "resoconto.txt";
        const TExplainSummary summary = TBankExplainer::Run(options);
        EXPECT_EQ(summary.nNotFound, c.nNotFound);
        EXPECT_EQ(summary.nNotCertain, c.nNotCertain);
        EXPECT_EQ(summary.Unmatched.size(), c.nNotFound + c.nNotCertain);
        const TLoaded after(options.Output);
        // Every record can be checked, even in "both": its second and third statements have unique
        // texts, but the source gives them empty explanations.
        for (int i = 0; i < after.Bank.GetRecordCount(); ++i)
            EXPECT_TRUE(after.Q(i).Explanation.empty()) << i;
        const std::string report = ReadBytes(dir / "resoconto.txt");
        // Each case has exactly one of the two counts above zero, so that count decides which
        // heading to look for.
        EXPECT_NE(report.find(c.nNotCertain > 0 ? "not certain: " : "not found: "), std::string::npos) << report;
    }
}

// Tries each way in which a file to be written coincides with another file of the run, then checks
// that both inputs keep their bytes and that no new bank appears.
TEST(Explain, AnOutputThatIsAnInputIsRefusedAndNothingIsWritten)
{
    TTempDir dir;
    const std::filesystem::path bank = SignsBank().Write(dir / "segnali.db");
    WriteBytes(
        dir / "spiegato.json",
        ExplainedJson({{1, "Sorpasso", "", {{"1", "Si può sorpassare l'autocarro in curva", false, "No", "", ""}}}}));
    // A second name for the bank: the paths differ as text, so the refusal has to come from
    // following the link.
    std::filesystem::create_symlink(dir / "segnali.db", dir / "collegamento.db");
    // Taken before the first run, so every case is compared with the untouched inputs.
    const std::string bankBytes = ReadBytes(bank), sourceBytes = ReadBytes(dir / "spiegato.json");
    // The last case names one path for both output and report, and no file exists there yet, so
    // the comparison cannot depend on the files being present. The third differs from the source
    // path only by a "." in the middle.
    const struct
    {
        std::filesystem::path Output;
        std::optional<std::filesystem::path> Report;
        const char* szExpected;
    } cases[] = {
        {bank, std::nullopt, "lo stesso file è il database da scrivere e il database da spiegare"},
        {dir / "collegamento.db", std::nullopt, "lo stesso file è il database da scrivere e il database da spiegare"},
        {dir / "." / "spiegato.json", std::nullopt, "il database da scrivere e il file delle spiegazioni"},
        {dir / "nuova.db", dir / "spiegato.json", "il resoconto (--report) e il file delle spiegazioni"},
        {dir / "nuova.db", dir / "nuova.db", "il database da scrivere e il resoconto"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szExpected);
        TExplainOptions options;
        options.Bank = bank;
        options.Source = dir / "spiegato.json";
        options.Output = c.Output;
        options.Report = c.Report;
        const std::string error = ErrorOf([&] { TBankExplainer::Run(options); });
        EXPECT_NE(error.find(c.szExpected), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(bank), bankBytes);
        EXPECT_EQ(ReadBytes(dir / "spiegato.json"), sourceBytes);
        // The last two cases name this file as their output, so its absence shows that the refusal
        // comes before the output is created.
        EXPECT_FALSE(std::filesystem::exists(dir / "nuova.db"));
    }
    // A file that is no bank is named for what it is.
    TExplainOptions notBank;
    // Bank and source are the same file here. The expected message is about the contents of the
    // bank, so two inputs that coincide are not what gets reported.
    notBank.Bank = dir / "spiegato.json";
    notBank.Source = dir / "spiegato.json";
    notBank.Output = dir / "nuova.db";
    EXPECT_NE(ErrorOf([&] { TBankExplainer::Run(notBank); }).find("non è un database di domande"), std::string::npos);
}

// Checks the key under which texts are compared: quote marks, blanks and the way an accent is
// encoded do not count, while letter case and words do.
TEST(Explain, TextsAreComparedAsAReaderSeesThem)
{
    const std::pair<std::u16string, std::u16string> same[] = {
        {u"L\u2019auto", u"L'auto"},       {u"\u201CStop\u201D", u"\"Stop\""},
        {u"  due   spazi ", u"due spazi"}, {u"prima , dopo .", u"prima, dopo."},
        {u"( dentro )", u"(dentro)"},      {u"e\u0301", u"\u00E9"}, // decomposed and composed
    };
    // Both sides pass through MatchText, so the test asks only that the keys agree, not what form
    // a key takes.
    for (const auto& [a, b] : same)
        EXPECT_EQ(TBankExplainer::MatchText(a), TBankExplainer::MatchText(b)) << U8(a);
    EXPECT_NE(TBankExplainer::MatchText(u"sorpasso"), TBankExplainer::MatchText(u"Sorpasso"));
    EXPECT_NE(TBankExplainer::MatchText(u"a destra"), TBankExplainer::MatchText(u"a sinistra"));
}
