// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// brivo-dbtool plan as a user runs it: today's statements and the forecast to the exam day from a
// history imported as a sheet, by a history file or a profile's, and its faults.
#include "ToolRunner.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>

namespace
{

// Sixty true/false statements of our own, numbered 1 to 60: 40 in the first topic, 20 in the second.
std::filesystem::path WriteBank(const TTempDir& Dir)
{
    TFixtureDb db;
    db.Topics = {u"Segnali di pericolo", u"Precedenza"};
    for (int i = 1; i <= 60; ++i)
    {
        // The topic changes after statement 40, which gives the 40 and 20 statements of the two
        // topics.
        TFixtureQuestion q = MakeQuestion(i, i <= 40 ? 1 : 2);
        q.Answers[0] = u"Vero";
        q.Answers[1] = u"Falso";
        // With the third answer empty, only Vero and Falso remain, which makes the question a
        // true/false one.
        q.Answers[2].clear();
        db.Questions.push_back(q);
    }
    return db.Write(Dir / "banca.db");
}

// 120 answers over 2026-12-14 to 2026-12-16, on statements 1 to 30 (each four times), every fourth
// wrong, 12 seconds each.
std::string Sheet()
{
    std::string sheet = "quando;numero;esatta;secondi;modo;quiz\n";
    for (int i = 0; i < 120; ++i)
    {
        char line[96];
        // Days hold 40 answers and the hour moves on after 30 of them: i = 75 gives
        // 2026-12-15T11:30, statement 16, wrong, quiz prova1. Rows are not all in time order,
        // since i = 59 falls at 10:58 and i = 60 at 10:00 the same day. Even-numbered statements
        // are wrong in two of their four answers, odd-numbered ones in none.
        std::snprintf(line, sizeof line, "2026-12-%02dT%02d:%02d:00Z;%d;%d;12;argomento;prova%d\n", 14 + i / 40,
                      10 + i % 40 / 30, i % 30 * 2, i % 30 + 1, i % 4 == 3 ? 0 : 1, i / 40);
        sheet += line;
    }
    return sheet;
}

// Takes the first value under Name as raw text: a flat list, a flat object, or everything up to
// the next comma or brace. The quotes in the pattern keep "p_pass_exam" from matching
// "p_pass_exam_low". Nested lists and strings holding commas would be cut short. An absent field
// gives "(missing)", which a comparison prints but std::stod or std::stoi throws on.
std::string Field(const std::string& Json, const std::string& Name)
{
    const std::regex pattern("\"" + Name + "\": (\\[[^\\]]*\\]|\\{[^}]*\\}|[^,}]+)");
    std::smatch match;
    return std::regex_search(Json, match, pattern) ? match[1].str() : std::string("(missing)");
}

// Collects each run of digits, so it suits only lists of whole numbers without sign: "1.5" would
// give 1 and 5.
std::vector<int> Numbers(const std::string& List)
{
    std::vector<int> out;
    // The regex needs a name of its own, because the iterator keeps a pointer to it while the loop
    // runs.
    const std::regex number("[0-9]+");
    for (auto it = std::sregex_iterator(List.begin(), List.end(), number); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoi(it->str()));
    return out;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own folder, bank and
// imported history, and nothing a test writes reaches the next.
class DbToolPlan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bank has to exist before the import, which is given it through --bank.
        Bank = WriteBank(Dir);
        WriteFile(Dir / "registro.csv", Sheet());
        const TToolResult imported = RunTool({"history", "import", (Dir / "registro.csv").string(), "--bank",
                                              Bank.string(), "--studio", Studio().string()});
        // A fatal failure in SetUp keeps the test body from running, so no test plans on a history
        // that was not imported.
        ASSERT_EQ(imported.nExit, 0) << imported.Err;
    }
    std::filesystem::path Studio() const { return Dir / "studio.sqlite"; }
    // Both times are fixed, so the results do not depend on the day the tests run: the moment
    // asked about is the morning after the last answers, and the exam is exactly 14 days later.
    std::vector<std::string> Plan(std::vector<std::string> More) const
    {
        std::vector<std::string> args = {"plan",     Bank.string(),
                                         "--studio", Studio().string(),
                                         "--at",     "2026-12-17T09:00:00+01:00",
                                         "--exam",   "2026-12-31T09:00:00+01:00"};
        args.insert(args.end(), More.begin(), More.end());
        return args;
    }

    TTempDir Dir;
    std::filesystem::path Bank;
};

} // namespace

TEST_F(DbToolPlan, JsonGivesTodaysStatementsAndTheForecast)
{
    const TToolResult r = RunTool(Plan({"--count", "12", "--json"}));
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(Field(r.Out, "count"), "12") << r.Out;
    EXPECT_EQ(Field(r.Out, "per_day"), "12") << r.Out;
    EXPECT_EQ(Field(r.Out, "days"), "14") << r.Out;
    // Twelve distinct statements of the bank; the thirty never met weigh most, so most are new.
    const std::vector<int> numbers = Numbers(Field(r.Out, "statements"));
    // Fatal, because the checks on distinct and new statements below mean nothing on a list of the
    // wrong length.
    ASSERT_EQ(numbers.size(), 12u) << r.Out;
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), 12u);
    int nNew = 0;
    for (const int n : numbers)
    {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 60);
        // The sheet only has answers on statements 1 to 30, so a number above 30 is one never met.
        nNew += n > 30 ? 1 : 0;
    }
    EXPECT_GE(nNew, 6) << r.Out;
    const double fToday = std::stod(Field(r.Out, "p_pass_today"));
    const double fExam = std::stod(Field(r.Out, "p_pass_exam"));
    // The forecast must lie inside its own bounds; no exact chance is pinned, only the order of
    // the figures.
    EXPECT_LE(std::stod(Field(r.Out, "p_pass_exam_low")), fExam);
    EXPECT_GE(std::stod(Field(r.Out, "p_pass_exam_high")), fExam);
    EXPECT_LE(std::stod(Field(r.Out, "p_pass_today_low")), fToday);
    // Twelve answers a day on a bank of sixty for two weeks leave the candidate readier than today.
    EXPECT_GT(fExam, fToday) << r.Out;
    const std::string perDay = Field(r.Out, "per_day_for_target");
    // Either outcome is accepted for the default target, as long as the fields agree: no daily
    // amount goes with an unreachable target.
    if (perDay == "null")
        EXPECT_EQ(Field(r.Out, "target_reachable"), "false");
    else
    {
        // The minutes are rounded up to whole ones: 13 answers take 156 seconds, and (156 + 59) /
        // 60 gives 3.
        EXPECT_EQ(Field(r.Out, "target_reachable"), "true");
        // Twelve seconds an answer, as the history says.
        EXPECT_EQ(Field(r.Out, "minutes_per_day_for_target"), std::to_string((std::stoi(perDay) * 12 + 59) / 60));
    }
}

TEST_F(DbToolPlan, WithoutACountTodayIsThePlansOwnAmount)
{
    const TToolResult r = RunTool(Plan({"--target", "0.6", "--json"}));
    ASSERT_EQ(r.nExit, 0) << r.Err;
    const std::string perDay = Field(r.Out, "per_day_for_target");
    // Must stop here on "null", which std::stoi below would throw on.
    ASSERT_NE(perDay, "null") << r.Out;
    EXPECT_EQ(Field(r.Out, "per_day"), perDay);
    // A day cannot list more statements than the bank has: a plan of 75 answers a day would still
    // give a count of 60.
    EXPECT_EQ(Field(r.Out, "count"), std::to_string(std::min(60, std::stoi(perDay)))) << r.Out;
    // The small slack keeps a chance that meets the target exactly from failing on floating-point
    // rounding.
    EXPECT_GE(std::stod(Field(r.Out, "p_pass_exam")), 0.6 - 1e-9) << r.Out;
    // For people: the same figures in words, with the minutes the candidate's own pace gives.
    const TToolResult words = RunTool(Plan({"--target", "0.6"}));
    ASSERT_EQ(words.nExit, 0) << words.Err;
    EXPECT_NE(words.Out.find("answers a day for a chance of 0.60: " + perDay + " (about " +
                             std::to_string((std::stoi(perDay) * 12 + 59) / 60) + " minutes)\n"),
              std::string::npos)
        << words.Out;
    EXPECT_NE(words.Out.find("today's statements (" + Field(r.Out, "count") + "):"), std::string::npos) << words.Out;
}

TEST_F(DbToolPlan, ReadsAProfilesHistory)
{
    const char* szSaved = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. The pointer is still
    // tested later for null, to tell a variable that was unset from one that was empty.
    const std::string saved = szSaved ? szSaved : "";
    ::setenv("XDG_DATA_HOME", (Dir / "dati").c_str(), 1);
    // The name given to --profilo is "anna", while its folder carries the prefix "p-".
    const std::filesystem::path profile = Dir / "dati" / "brivola" / "profili" / "p-anna";
    std::filesystem::create_directories(profile);
    std::filesystem::copy_file(Studio(), profile / "studio.sqlite");
    std::vector<std::string> args = {"plan",      Bank.string(),
                                     "--profilo", "anna",
                                     "--at",      "2026-12-17T09:00:00+01:00",
                                     "--exam",    "2026-12-31T09:00:00+01:00",
                                     "--count",   "5",
                                     "--json"};
    const TToolResult byProfile = RunTool(args);
    // Index 3 is the value after --profilo; adding an argument ahead of it would change the wrong
    // one.
    args[3] = "bruno";
    const TToolResult unknown = RunTool(args);
    // The environment is put back before the first ASSERT, since a failed one returns at once and
    // would leave the changed folder to later tests.
    if (szSaved)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    const TToolResult byFile = RunTool(Plan({"--count", "5", "--json"}));
    ASSERT_EQ(byProfile.nExit, 0) << byProfile.Err;
    // The profile's history is a copy of the fixture's, and moment, exam and count are the same,
    // so the two outputs must match to the byte.
    EXPECT_EQ(byProfile.Out, byFile.Out);
    EXPECT_EQ(unknown.nExit, 1);
    EXPECT_EQ(unknown.Err, "brivo-dbtool plan: no profile named 'bruno'\n");
}

TEST_F(DbToolPlan, WrongUsage)
{
    const std::string bank = Bank.string();
    // Each message is only the middle part; the loop adds the command's name before it and the
    // pointer to --help after it.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"plan", bank}, "missing --exam TIME"},
        {{"plan", bank, "--exam", "domani"}, "--exam takes an ISO 8601 time with zone, not 'domani'"},
        {{"plan", bank, "--exam", "2026-12-01T09:00:00Z", "--at", "2026-12-17T09:00:00Z"},
         "the exam (--exam 2026-12-01T09:00:00Z) is not after the moment asked about"},
        {{"plan", bank, "--exam", "2027-12-01T09:00:00Z", "--count", "601"},
         "--count is a whole number from 0 to 600, not '601'"},
        {{"plan", bank, "--exam", "2027-12-01T09:00:00Z", "--count", "-3"},
         "--count is a whole number from 0 to 600, not '-3'"},
        {{"plan", bank, "--exam", "2027-12-01T09:00:00Z", "--target", "1.5"},
         "--target is a chance from 0.5 to 0.99, not '1.5'"},
        {{"plan", bank, "--exam", "2027-12-01T09:00:00Z", "--target", "0.9x"},
         "--target is a chance from 0.5 to 0.99, not '0.9x'"},
        {{"plan", bank, "--exam", "2027-12-01T09:00:00Z", "--studio", "a.sqlite", "--profilo", "anna"},
         "--studio and --profilo exclude each other"},
        {{"plan", "--exam", "2027-12-01T09:00:00Z"}, "missing BANK.db"},
    };
    for (const auto& [args, message] : cases)
    {
        const TToolResult r = RunTool(args);
        EXPECT_EQ(r.nExit, 64) << message;
        // Compared whole, so each wrong command line must report exactly one fault.
        EXPECT_EQ(r.Err, "brivo-dbtool plan: " + message + "\nTry 'brivo-dbtool plan --help'.\n");
    }
    // The command line is right here and only the history is absent, hence status 1 instead of 64.
    // SQLite creates a missing file by default when it opens one, so the test also checks that a
    // plan leaves none behind.
    const TToolResult missing =
        RunTool({"plan", bank, "--exam", "2027-12-01T09:00:00Z", "--studio", (Dir / "manca.sqlite").string()});
    EXPECT_EQ(missing.nExit, 1);
    EXPECT_FALSE(std::filesystem::exists(Dir / "manca.sqlite"));
}
