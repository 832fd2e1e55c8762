// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// brivo-dbtool history as a user runs it: a sheet into a history and back out, merges that add
// nothing twice, faults that name the line and write nothing, and the user's own history.
#include "ToolRunner.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// Four statements of our own in two topics.
std::filesystem::path WriteBank(const TTempDir& Dir)
{
    TFixtureDb db;
    db.Topics = {u"Segnali di pericolo", u"Precedenza"};
    for (int i = 1; i <= 4; ++i)
        db.Questions.push_back(MakeQuestion(10 * i, i % 2 + 1));
    return db.Write(Dir / "banca.db");
}

const char SHEET[] = "quiz;quando;numero;esatta;modo;indovinata;secondi\n"
                     "scuola-1;2026-12-17T10:00:05+01:00;10;1;esame;0;5\n"
                     "scuola-1;2026-12-17T10:00:09+01:00;20;0;esame;1;\n"
                     "scuola-2;2026-12-18T18:30:00Z;40;1;argomento;;12\n";

} // namespace

TEST(DbToolHistory, SheetInAndOutAgainGivesTheSameLines)
{
    TTempDir dir;
    const auto bank = WriteBank(dir);
    WriteFile(dir / "registro.csv", SHEET);
    const auto a = dir / "a" / "studio.sqlite", b = dir / "b.sqlite";
    TToolResult r = RunTool(
        {"history", "import", (dir / "registro.csv").string(), "--bank", bank.string(), "--studio", a.string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(r.Out, "imported 3 answers, 0 already there\n");
    r = RunTool({"history", "export", (dir / "a.csv").string(), "--studio=" + a.string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(r.Out, "exported 3 answers\n");
    const std::string exported = ReadFile(dir / "a.csv");
    const auto fingerprint = [&](int nLine)
    {
        std::size_t nStart = 0;
        for (int i = 0; i < nLine; ++i)
            nStart = exported.find('\n', nStart) + 1;
        return exported.substr(nStart + 28, 32);
    };
    EXPECT_EQ(exported, "quando;numero;impronta;esatta;indovinata;modo;quiz;secondi;profilo\n"
                        "2026-12-17T09:00:05.000Z;10;" +
                            fingerprint(1) +
                            ";1;0;esame;scuola-1;5;\n"
                            "2026-12-17T09:00:09.000Z;20;" +
                            fingerprint(2) +
                            ";0;1;esame;scuola-1;;\n"
                            "2026-12-18T18:30:00.000Z;40;" +
                            fingerprint(3) + ";1;0;argomento;scuola-2;12;\n");

    // Into an empty history and out again; then the same sheet once more adds nothing.
    r = RunTool({"history", "import", (dir / "a.csv").string(), "--bank", bank.string(), "--studio", b.string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    r = RunTool({"history", "export", (dir / "b.csv").string(), "--studio", b.string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(ReadFile(dir / "b.csv"), exported);
    for (const auto& sheet : {dir / "a.csv", dir / "registro.csv"})
    {
        r = RunTool({"history", "import", sheet.string(), "--bank", bank.string(), "--studio", b.string()});
        EXPECT_EQ(r.Out, "imported 0 answers, 3 already there\n") << r.Err;
    }
}

TEST(DbToolHistory, AFaultNamesTheLineAndWritesNothing)
{
    TTempDir dir;
    const auto bank = WriteBank(dir);
    const auto studio = dir / "studio.sqlite";
    WriteFile(dir / "buono.csv", SHEET);
    ASSERT_EQ(RunTool({"history", "import", (dir / "buono.csv").string(), "--bank", bank.string(), "--studio",
                       studio.string()})
                  .nExit,
              0);
    const std::string before = ReadFile(studio);
    // The first two lines are good and new: they are not written either.
    WriteFile(dir / "rotto.csv", "quiz;quando;numero;esatta;modo\n"
                                 "x;2026-12-19T10:00:00Z;10;1;esame\n"
                                 "x;2026-12-19T10:00:01Z;30;1;esame\n"
                                 "x;2026-12-19T10:00:02Z;99;1;esame\n");
    const TToolResult r = RunTool(
        {"history", "import", (dir / "rotto.csv").string(), "--bank", bank.string(), "--studio", studio.string()});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.Err, "brivo-dbtool history: " + (dir / "rotto.csv").string() +
                         ": riga 4: «numero» non è nel database indicato: «99»\n");
    EXPECT_EQ(ReadFile(studio), before);
    ASSERT_EQ(RunTool({"history", "export", (dir / "dopo.csv").string(), "--studio", studio.string()}).nExit, 0);
    EXPECT_EQ(ReadFile(dir / "dopo.csv").find("2026-12-19"), std::string::npos);

    // A file that is not a history is left as it was.
    WriteFile(dir / "appunti.sqlite", "le mie note");
    const TToolResult foreign = RunTool({"history", "import", (dir / "buono.csv").string(), "--bank", bank.string(),
                                         "--studio", (dir / "appunti.sqlite").string()});
    EXPECT_EQ(foreign.nExit, 1);
    EXPECT_NE(foreign.Err.find("non è una storia dei progressi di Brivola"), std::string::npos) << foreign.Err;
    EXPECT_EQ(ReadFile(dir / "appunti.sqlite"), "le mie note");
    const TToolResult missing =
        RunTool({"history", "export", (dir / "x.csv").string(), "--studio", (dir / "manca.sqlite").string()});
    EXPECT_EQ(missing.nExit, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "manca.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.csv"));
}

TEST(DbToolHistory, UsesTheUsersOwnHistoryUnlessTold)
{
    TTempDir dir;
    const auto bank = WriteBank(dir);
    WriteFile(dir / "registro.csv", SHEET);
    const char* szSaved = std::getenv("XDG_DATA_HOME");
    const std::string saved = szSaved ? szSaved : "";
    ::setenv("XDG_DATA_HOME", (dir / "dati").c_str(), 1);
    const TToolResult r = RunTool({"history", "import", (dir / "registro.csv").string(), "--bank", bank.string()});
    const TToolResult out = RunTool({"history", "export", (dir / "fuori.csv").string()});
    if (szSaved)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.nExit, 0) << r.Err;
    EXPECT_TRUE(std::filesystem::exists(dir / "dati" / "brivola" / "studio.sqlite"));
    EXPECT_EQ(out.Out, "exported 3 answers\n") << out.Err;
}

TEST(DbToolHistory, WrongUsage)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"history"}, "missing 'export' or 'import'"},
        {{"history", "merge", "x.csv"}, "history does 'export' or 'import', not 'merge'"},
        {{"history", "import", "x.csv"}, "missing --bank BANK.db"},
        {{"history", "export"}, "missing OUT.csv"},
        {{"history", "export", "a.csv", "b.csv"}, "unexpected argument 'b.csv'"},
        {{"history", "export", "a.csv", "--bank", "b.db"}, "--bank is for history import"},
        {{"history", "export", "a.csv", "--studio"}, "option '--studio' needs an argument"},
    };
    for (const auto& [args, message] : cases)
    {
        const TToolResult r = RunTool(args);
        EXPECT_EQ(r.nExit, 64);
        EXPECT_EQ(r.Err, "brivo-dbtool history: " + message + "\nTry 'brivo-dbtool history --help'.\n");
    }
    const TToolResult help = RunTool({"history", "--help"});
    EXPECT_EQ(help.nExit, 0);
    EXPECT_EQ(help.Out.rfind("Usage: brivo-dbtool history export OUT.csv", 0), 0u);
}
