// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// brivo-dbtool explain as a user runs it, and a teacher's round trip of an explained bank through
// dump and build.
#include "ToolRunner.h"
#include "bank/TDataBanker.h"
#include "bank/TRecordKey.h"
#include "support/DbFixture.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

namespace
{

// Runs the explain command on a small bank of true-or-false statements and follows its output
// through dump, build and sheets. The helper builds each statement as a two-answer question, where
// bTrue decides which of Vero and Falso is marked correct. The one test is a chain: each step
// reads files that an earlier step left in the same temporary folder, so a step that fails early
// stops the test with an ASSERT. The closing checks reuse the untouched input bank to prove that a
// refused run writes nothing.
TFixtureQuestion Statement(int32_t nId, const std::u16string& Text, bool bTrue, bool bPicture)
{
    TFixtureQuestion q;
    q.nId = nId;
    q.Question = Text;
    q.Answers[0] = u"Vero";
    q.Answers[1] = u"Falso";
    q.bCorrect[0] = bTrue ? 1 : 0;
    q.bCorrect[1] = bTrue ? 0 : 1;
    if (bPicture)
        SetPicture(q);
    return q;
}

} // namespace

TEST(DbToolExplain, ExplainsFromASheetAndADumpBuildsItBackWithEveryField)
{
    TTempDir dir;
    TFixtureDb db;
    db.Topics = {u"Sosta", u"Segnali"};
    // Numbers 5 and 6 have a row in the sheet below, and 7 has none, so one statement must stay
    // unexplained.
    db.Questions = {Statement(5, u"Si sosta sul passo carrabile", false, false),
                    Statement(6, u"Il segnale raffigurato indica un parcheggio", true, true),
                    Statement(7, u"Il disco orario si espone in zona blu", true, false)};
    // Topic ids count from 1, so 2 is Segnali, the topic that the sheet's second row names. The
    // other two statements keep the fixture's default.
    db.Questions[1].nTopicId = 2;
    db.Write(dir / "sosta.db");
    // The F and V of the first two rows agree with the bTrue given to statements 5 and 6. The
    // third row matches no statement in the bank. That gives the exact counts expected below: 2
    // explained, and 1 of the 3 rows not found.
    WriteFile(dir / "foglio.csv", "argomento;domanda;esatte;spiegazione;numero ufficiale;traduzione;lingua\n"
                                  "Sosta;Si sosta sul passo carrabile;F;Il passo carrabile resta libero.;31;"
                                  "One parks on the driveway;en\n"
                                  "Segnali;Il segnale raffigurato indica un parcheggio;V;La P bianca su blu.;32;;\n"
                                  "Sosta;Una regola che non c'è;V;;33;;\n");
    const TToolResult explained = RunTool({"explain", (dir / "sosta.db").string(), (dir / "foglio.csv").string(), "-o",
                                           (dir / "spiegata.db").string(), "--report", (dir / "resoconto.txt").string(),
                                           "--credit", "Scuola Prova, CC BY-SA 4.0"});
    ASSERT_EQ(explained.nExit, 0) << explained.Err;
    EXPECT_EQ(explained.Out, "explained 2 of 3 statements; of 3 in the source, 1 not found, 0 not certain\n");
    EXPECT_NE(ReadFile(dir / "resoconto.txt").find("not found: "), std::string::npos);

    // dump, then build: every field comes back, the credit and what the history knows each statement by.
    const TToolResult dumped = RunTool({"dump", (dir / "spiegata.db").string(), "-o", (dir / "sorgente").string()});
    ASSERT_EQ(dumped.nExit, 0) << dumped.Err;
    const std::string json = ReadFile(dir / "sorgente" / "bank.json");
    EXPECT_NE(json.find("\"explanation\": \"Il passo carrabile resta libero.\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"official\": \"31\""), std::string::npos);
    EXPECT_NE(json.find("\"credit\": \"Scuola Prova, CC BY-SA 4.0\""), std::string::npos);
    const TToolResult built = RunTool({"build", (dir / "sorgente").string(), "-o", (dir / "ricostruita.db").string()});
    ASSERT_EQ(built.nExit, 0) << built.Err;
    // Comparing whole files also covers fields that the JSON checks above don't look for.
    EXPECT_EQ(ReadFile(dir / "ricostruita.db"), ReadFile(dir / "spiegata.db")) << "the same bytes";

    // The first bank is the one from before explain, not spiegata.db, so the comparison spans
    // explain, dump and build together. An explanation must leave the id and the identity of a
    // statement unchanged, or its past answers would no longer be matched to it.
    TDataBanker before, after;
    ASSERT_TRUE(before.Load(dir / "sosta.db"));
    ASSERT_TRUE(after.Load(dir / "ricostruita.db"));
    ASSERT_EQ(after.GetRecordCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(after.GetQuestion(i).nId, before.GetQuestion(i).nId);
        EXPECT_EQ(TRecordKey::Identity(after.GetQuestion(i)), TRecordKey::Identity(before.GetQuestion(i))) << i;
    }
    EXPECT_EQ(after.GetQuestion(0).Translation.Question, u"One parks on the driveway");
    EXPECT_EQ(after.GetQuestion(1).OfficialNumber, u"32");
    EXPECT_EQ(after.GetQuestion(1).Picture, before.GetQuestion(1).Picture);
    EXPECT_EQ(after.Credit(), u"Scuola Prova, CC BY-SA 4.0");

    // A class's keys carry the explanations on request, with the credit on their pages.
    for (const bool bExplanations : {false, true})
    {
        // Both passes use the same count, seed and output name, so the flag is the one argument
        // that differs. The second run also has to replace the PDF left by the first.
        std::vector<std::string> args = {"sheets", (dir / "spiegata.db").string(), "--count", "1", "--seed", "3",
                                         "-o",     (dir / "schede.pdf").string()};
        if (bExplanations)
            args.push_back("--explanations");
        const TToolResult sheets = RunTool(args);
        ASSERT_EQ(sheets.nExit, 0) << sheets.Err;
        std::string text;
        for (const std::string& page : PdfPageTexts(dir / "schede.pdf"))
            text += page + "\n";
        // Comparing the search result with the flag checks both directions: without --explanations
        // the text must be absent, with it present.
        EXPECT_EQ(text.find("Il passo carrabile resta libero.") != std::string::npos, bExplanations) << text;
        EXPECT_EQ(text.find("Spiegazioni: Scuola Prova, CC BY-SA 4.0") != std::string::npos, bExplanations) << text;
    }

    // The output may not be an input, also named another way; nothing is written then.
    const std::string bankBytes = ReadFile(dir / "sosta.db");
    // The added "." makes the two paths differ as text while they name the same file, so comparing
    // the spellings would not be enough to refuse this.
    const TToolResult same = RunTool({"explain", (dir / "sosta.db").string(), (dir / "foglio.csv").string(), "-o",
                                      (dir / "." / "sosta.db").string()});
    EXPECT_EQ(same.nExit, 1);
    EXPECT_NE(same.Err.find("lo stesso file"), std::string::npos) << same.Err;
    EXPECT_EQ(ReadFile(dir / "sosta.db"), bankBytes);
    // Wrong usage exits with 64, unlike the 1 of a run that was understood but refused. The single
    // positional argument is taken as the bank, which leaves the source missing.
    const TToolResult usage = RunTool({"explain", (dir / "sosta.db").string(), "-o", (dir / "x.db").string()});
    EXPECT_EQ(usage.nExit, 64);
    EXPECT_NE(usage.Err.find("missing SOURCE"), std::string::npos);
}
