// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// brivo-dbtool import as a user runs it: the summary, the exit statuses, and check on the result.
#include "ToolRunner.h"
#include "support/DbFixture.h"
#include "support/ImportFixture.h"

#include <gtest/gtest.h>

namespace
{

// With no newline left in the text, rfind returns npos and npos + 1 wraps to 0, so a single line
// comes back whole; "a\nb\n" gives "b". Only one trailing newline is dropped, so output ending in
// a blank line would give an empty string.
std::string LastLine(const std::string& Out)
{
    std::string text = Out;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

TEST(DbToolImport, ImportedBanksOfEveryKindCheckClean)
{
    TTempDir dir;
    const std::filesystem::path list = WriteSmallList(dir.Path());
    // Mostly true: "Vero" stands first on every card, which is no hint to a guesser, so check must not
    // count it as a crowded answer position.
    std::string sheet = "argomento\tdomanda\tesatte\nSosta\tSi sosta in doppia fila\tF\n";
    // Odd numbers go to Sosta and even ones to Luci, six and five; with the false statement above
    // that makes twelve statements in two topics, eleven of them true, as the third case's summary
    // expects.
    for (int i = 1; i <= 11; ++i)
        sheet += std::string(i % 2 ? "Sosta" : "Luci") + "\tAffermazione vera numero " + std::to_string(i) + "\tV\n";
    WriteFile(dir / "vf.tsv", sheet);
    WriteFile(dir / "scelta.csv", "argomento,domanda,risposta1,risposta2,risposta3,esatte\n"
                                  "Sosta,Dove si sosta?,negli spazi segnati,in curva,sul passo carrabile,1\n");
    struct TCase
    {
        // The path of the bank must stay the last argument, because the loop takes it from there
        // to run check on it.
        std::vector<std::string> Args;
        std::string Summary;
    };
    // Each writes the bank named by its last argument, option syntax aside.
    const TCase cases[] = {
        {{"import", list.string(), "-o", (dir / "a.db").string()},
         "imported 8 statements in 2 chapters: 8 records, 2 topics, 5 pictures (2 figures)"},
        {{"import", "--layout=groups", list.string(), "--output", (dir / "b.db").string()},
         "imported 8 statements in 2 chapters: 5 records, 2 topics, 3 pictures (2 figures)"},
        {{"import", (dir / "vf.tsv").string(), "--output=" + (dir / "c.db").string()},
         "imported 12 statements in 2 chapters: 12 records, 2 topics, 0 pictures (0 figures)"},
        {{"import", (dir / "scelta.csv").string(), "-o", (dir / "d.db").string()},
         "imported 1 questions: 1 records, 1 topics, 0 pictures (0 figures)"},
    };
    for (const TCase& c : cases)
    {
        const TToolResult r = RunTool(c.Args);
        EXPECT_EQ(r.nExit, 0) << r.Err;
        EXPECT_EQ(LastLine(r.Out), c.Summary);
        // Cuts everything before the first slash, so "--output=/tmp/x/c.db" becomes "/tmp/x/c.db",
        // while a bare absolute path loses nothing. This needs absolute paths: without a slash,
        // find gives npos and the whole string would be erased.
        std::string db = c.Args.back();
        db.erase(0, db.find('/'));
        const TToolResult check = RunTool({"check", db});
        EXPECT_EQ(check.nExit, 0) << check.Out;
    }
}

TEST(DbToolImport, AnUpdateReportsKeptNewAndWithdrawn)
{
    TTempDir dir;
    const std::filesystem::path list = WriteSmallList(dir.Path());
    ASSERT_EQ(RunTool({"import", list.string(), "-o", (dir / "a.db").string()}).nExit, 0);
    std::string json = ReadFile(list);
    // 17 is the length of "Conviene moderare". If the fixture lost these words, find would return
    // npos and replace would throw std::out_of_range, ending the test.
    json.replace(json.find("Conviene moderare"), 17, "Bisogna moderare");
    WriteFile(list, json);
    // The bank to write is also the one the old numbers come from, so the seven kept numbers below
    // show that it is read before it is replaced.
    const TToolResult r = RunTool({"import", list.string(), "-o", (dir / "a.db").string(), "--numbers-from",
                                   (dir / "a.db").string(), "--withdrawn", (dir / "via.txt").string()});
    EXPECT_EQ(r.nExit, 0) << r.Err;
    // The reworded statement counts as a new one and its old wording as withdrawn: 7 kept + 1 new
    // make the 8 imported. The whole output is compared, so the order of the two lines matters
    // too.
    EXPECT_EQ(r.Out, "numbers: 7 kept, 1 new, 1 withdrawn\n"
                     "imported 8 statements in 2 chapters: 8 records, 2 topics, 5 pictures (2 figures)\n");
    // The file lists the old number of the statement whose wording went away, here 3.
    EXPECT_EQ(ReadFile(dir / "via.txt"), "3\n");
}

TEST(DbToolImport, FaultsStopWithTheirPlaceAndWriteNothing)
{
    TTempDir dir;
    const std::filesystem::path list = WriteSmallList(dir.Path());
    // The picture stays missing for all the cases below. Those expecting 64 therefore also show
    // that a fault in the options is reported ahead of the unreadable picture.
    std::filesystem::remove(dir / "img" / "uno.png");
    const std::string out = (dir / "x.db").string();
    struct TCase
    {
        std::vector<std::string> Args;
        int nExit;
        std::string Err; // the start of standard error
    };
    // Status 64 is for a wrong command line, 1 for faults in the files it names. In the last case
    // the output does not exist yet, and still the tool must see that it and the topics table are
    // one file.
    const TCase cases[] = {
        {{"import", list.string(), "-o", out},
         1,
         "brivo-dbtool import: " + list.string() +
             ": capitolo \"segnali-pericolo\", gruppo \"curva-pericolosa\", affermazione 1: figura \"/img/uno.png\": "
             "impossibile leggere"},
        {{"import", list.string(), "-o", out, "--layout", "fogli"}, 64, "brivo-dbtool import: --layout is"},
        {{"import", list.string(), "-o", out, "--withdrawn", "w.txt"}, 64, "brivo-dbtool import: --withdrawn needs"},
        {{"import", list.string()}, 64, "brivo-dbtool import: missing -o OUT.db"},
        {{"import", list.string(), "-o", out, "--numbers-from", (dir / "none.db").string()},
         1,
         "brivo-dbtool import: "},
        {{"import", list.string(), "-o", list.string()},
         1,
         "brivo-dbtool import: " + list.string() +
             ": lo stesso file è il database da scrivere e il file da importare: nulla è stato scritto\n"},
        {{"import", "--topics", out, list.string(), "-o", out},
         1,
         "brivo-dbtool import: " + out + ": lo stesso file è il database da scrivere e la tabella degli argomenti"},
    };
    for (const TCase& c : cases)
    {
        const TToolResult r = RunTool(c.Args);
        EXPECT_EQ(r.nExit, c.nExit) << r.Err;
        // Only the start is compared, so a case may give just the prefix where the rest of the
        // message is not pinned down.
        EXPECT_EQ(r.Err.substr(0, c.Err.size()), c.Err);
        // Every case but the two without this output path names the same file, so the check after
        // each run tells which case left a bank behind.
        EXPECT_FALSE(std::filesystem::exists(out));
    }

    // With the option, the statements come in without their picture, and the tool says which.
    const TToolResult r = RunTool({"import", list.string(), "-o", out, "--skip-missing-pictures"});
    EXPECT_EQ(r.nExit, 0) << r.Err;
    // Of the five pictures a full import counts, the four that used the removed file are gone: one
    // picture, one figure. The faults still go to standard error, though the exit status is 0.
    EXPECT_EQ(r.Out, "4 statements imported without picture\n"
                     "imported 8 statements in 2 chapters: 8 records, 2 topics, 1 pictures (1 figures)\n");
    EXPECT_NE(r.Err.find("affermazione 4: figura \"/img/uno.png\""), std::string::npos) << r.Err;
}

TEST(DbToolImport, ASheetFromExcelIsReadAsWindows1252AndTheSummarySaysSo)
{
    TTempDir dir;
    // The byte E0 is "à" in Windows-1252. In UTF-8 it would have to open a three-byte sequence,
    // but here ';' or '?' follows, so the sheet cannot be valid UTF-8.
    WriteFile(dir / "excel.csv", "argomento;domanda;risposta1;risposta2;esatte\r\n"
                                 "Velocit\xE0;Che cosa limita la velocit\xE0?;il cartello;il colore;1\r\n");
    const TToolResult r = RunTool({"import", (dir / "excel.csv").string(), "-o", (dir / "e.db").string()});
    EXPECT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(r.Out, "imported 1 questions: 1 records, 1 topics, 0 pictures (0 figures), read as Windows-1252\n");
    // A lone newline must count as an empty file, not as broken JSON.
    WriteFile(dir / "vuoto.json", "\n");
    const TToolResult empty = RunTool({"import", (dir / "vuoto.json").string(), "-o", (dir / "v.db").string()});
    EXPECT_EQ(empty.nExit, 1);
    EXPECT_EQ(empty.Err, "brivo-dbtool import: " + (dir / "vuoto.json").string() + ": il file è vuoto\n");
}

} // namespace
