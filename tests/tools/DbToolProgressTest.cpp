// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// brivo-dbtool progress as a user runs it: the report on a bank from a history imported as a
// sheet, as a table and as JSON, before and after the fiftieth answer, and its faults.
#include "ToolRunner.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

// Forty true/false statements of our own: 30 in the first topic, 10 in the second.
std::filesystem::path WriteBank(const TTempDir& Dir)
{
    TFixtureDb db;
    db.Topics = {u"Segnali di pericolo", u"Precedenza \"all'incrocio\""};
    for (int i = 1; i <= 40; ++i)
    {
        TFixtureQuestion q = MakeQuestion(i, i <= 30 ? 1 : 2);
        q.Answers[0] = u"Vero";
        q.Answers[1] = u"Falso";
        q.Answers[2].clear();
        db.Questions.push_back(q);
    }
    return db.Write(Dir / "banca.db");
}

// nAnswers answers on 2026-12-17 from 10:00 UTC, a minute apart, on statements 1, 2, ... (again
// from 1 after the 40th), every fifth wrong.
std::string Sheet(int nAnswers)
{
    std::string sheet = "quando;numero;esatta;modo;quiz\n";
    for (int i = 0; i < nAnswers; ++i)
    {
        char line[80];
        std::snprintf(line, sizeof line, "2026-12-17T%02d:%02d:00Z;%d;%d;argomento;prova\n", 10 + i / 60, i % 60,
                      i % 40 + 1, i % 5 == 4 ? 0 : 1);
        sheet += line;
    }
    return sheet;
}

TToolResult Import(const TTempDir& Dir, const std::filesystem::path& Bank, int nAnswers)
{
    WriteFile(Dir / "registro.csv", Sheet(nAnswers));
    return RunTool({"history", "import", (Dir / "registro.csv").string(), "--bank", Bank.string(), "--studio",
                    (Dir / "studio.sqlite").string()});
}

} // namespace

TEST(DbToolProgress, JsonGivesTheChanceFromTheFiftiethAnswer)
{
    TTempDir dir;
    const auto bank = WriteBank(dir);
    const TToolResult imported = Import(dir, bank, 49);
    ASSERT_EQ(imported.nExit, 0) << imported.Err;
    const std::vector<std::string> args = {
        "progress", bank.string(), "--studio", (dir / "studio.sqlite").string(), "--at", "2026-12-18T12:00:00+01:00",
        "--json"};
    TToolResult r = RunTool(args);
    ASSERT_EQ(r.nExit, 0) << r.Err;
    // Every fifth answer was wrong, yesterday: those are weak and overdue, none mastered; the
    // rest, right once a day ago, are mastered.
    EXPECT_EQ(r.Out.rfind("{\"answers\": 49, \"statements\": 40, \"seen\": 40, \"mastered\": 32, \"weak\": 8, "
                          "\"due\": 0, \"overdue\": 8, \"p_pass\": null, \"p_pass_low\": null, "
                          "\"p_pass_high\": null, \"expected_errors\": ",
                          0),
              0u)
        << r.Out;
    EXPECT_NE(r.Out.find("\"topics\": [{\"name\": \"Segnali di pericolo\", \"statements\": 30, \"seen\": 30, "
                         "\"mastered\": 24, \"weak\": 6, \"due\": 0, \"overdue\": 6, \"p_correct\": 0."),
              std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("{\"name\": \"Precedenza \\\"all'incrocio\\\"\", \"statements\": 10, \"seen\": 10, "
                         "\"mastered\": 8, \"weak\": 2, "),
              std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("], \"backtest\": []}"), std::string::npos) << r.Out;

    ASSERT_EQ(Import(dir, bank, 50).nExit, 0); // the 49 again, which adds only the fiftieth
    r = RunTool(args);
    ASSERT_EQ(r.nExit, 0) << r.Err;
    double fPass = -1, fLow = -1, fHigh = -1;
    ASSERT_EQ(std::sscanf(r.Out.c_str(),
                          "{\"answers\": 50, \"statements\": 40, \"seen\": 40, \"mastered\": 32, \"weak\": 8, "
                          "\"due\": 0, \"overdue\": 8, \"p_pass\": %lf, \"p_pass_low\": %lf, "
                          "\"p_pass_high\": %lf",
                          &fPass, &fLow, &fHigh),
              3)
        << r.Out;
    EXPECT_LE(fLow, fPass);
    EXPECT_LE(fPass, fHigh);
    EXPECT_GT(fPass, 0);
    EXPECT_LT(fPass, 1);

    // Answers after the moment asked do not count.
    std::vector<std::string> before = args;
    before[5] = "2026-12-17T10:30:30Z";
    r = RunTool(before);
    EXPECT_EQ(r.Out.rfind("{\"answers\": 31, \"statements\": 40, \"seen\": 31, ", 0), 0u) << r.Out;
}

TEST(DbToolProgress, TableForPeopleAndFaults)
{
    TTempDir dir;
    const auto bank = WriteBank(dir);
    const auto studio = (dir / "studio.sqlite").string();
    // No history yet: an error, and none is made.
    TToolResult r = RunTool({"progress", bank.string(), "--studio", studio});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.Err.find("la storia dei progressi non esiste"), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(studio));

    ASSERT_EQ(Import(dir, bank, 80).nExit, 0);
    r = RunTool({"progress", bank.string(), "--studio", studio, "--at", "2026-12-19T09:00:00Z"});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind("answers 80, statements 40, seen 40, ", 0), 0u) << r.Out;
    EXPECT_NE(r.Out.find("chance of passing today's exam: 0."), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("        30     30 "), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Segnali di pericolo\n"), std::string::npos) << r.Out;

    r = RunTool({"progress", bank.string(), "--studio", studio, "--at", "venerdì"});
    EXPECT_EQ(r.nExit, 64);
    EXPECT_NE(r.Err.find("--at takes an ISO 8601 time"), std::string::npos) << r.Err;
    r = RunTool({"progress", (dir / "nessuna.db").string(), "--studio", studio});
    EXPECT_EQ(r.nExit, 1);
}
