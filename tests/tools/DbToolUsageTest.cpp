// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToolRunner.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

namespace
{

// Runs the command-line tool as a child process and checks its exit status and both output
// streams. A parameterized test takes its arguments and expected texts from a table covering help,
// version and usage errors. A second test builds one bank through several spellings of the output
// option and compares the resulting files byte for byte.
struct TUsageCase
{
    const char* szName;
    std::vector<std::string> Args;
    int nExit;
    const char* szOut; // expected in standard output ("" for nothing expected)
    const char* szErr; // expected in standard error
};

// Test names and failures show the case by its name, not as bytes.
void PrintTo(const TUsageCase& Case, std::ostream* pOut)
{
    *pOut << Case.szName;
}

class DbToolUsage : public testing::TestWithParam<TUsageCase>
{
};

TEST_P(DbToolUsage, ExitsAndExplains)
{
    const TUsageCase& c = GetParam();
    const TToolResult r = RunTool(c.Args);
    EXPECT_EQ(r.nExit, c.nExit) << r.Err;
    // Texts are matched as substrings, so the wording around them may change. An empty text is
    // found at position 0 and passes; the exit status branch below is what demands an empty
    // stream.
    EXPECT_NE(r.Out.find(c.szOut), std::string::npos) << r.Out;
    EXPECT_NE(r.Err.find(c.szErr), std::string::npos) << r.Err;
    // Help goes to standard output only; a usage error goes to standard error only.
    if (c.nExit == 0)
        EXPECT_EQ(r.Err, "");
    else
        EXPECT_EQ(r.Out, "");
}

// The lambda makes szName the end of the test name, so names must be unique and use only letters,
// digits and underscores. The rows create no input files, so usage errors must be reported before
// a missing input is.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbToolUsage,
    testing::Values(
        TUsageCase{"Help", {"--help"}, 0, "Usage: brivo-dbtool COMMAND", ""},
        TUsageCase{"ShortHelp", {"-h"}, 0, "Exit status", ""},
        TUsageCase{"BuildHelp", {"build", "--help"}, 0, "Usage: brivo-dbtool build SOURCE -o OUT.db", ""},
        TUsageCase{"DumpHelp", {"dump", "-h"}, 0, "Usage: brivo-dbtool dump IN.db -o DIR", ""},
        TUsageCase{"CheckHelp", {"check", "--help"}, 0, "Usage: brivo-dbtool check IN.db", ""},
        TUsageCase{"SheetsHelp", {"sheets", "-h"}, 0, "Usage: brivo-dbtool sheets BANK.db --count N", ""},
        TUsageCase{"Version", {"--version"}, 0, "brivo-dbtool ", ""},
        TUsageCase{"NoCommand", {}, 64, "", "missing command"},
        TUsageCase{"UnknownCommand", {"frob"}, 64, "", "unknown command 'frob'"},
        TUsageCase{"BuildWithoutSource", {"build", "-o", "x.db"}, 64, "", "brivo-dbtool build: missing SOURCE"},
        TUsageCase{"BuildWithoutOutput", {"build", "bank.json"}, 64, "", "missing -o OUT.db"},
        TUsageCase{"OutputWithoutName", {"build", "bank.json", "-o"}, 64, "", "option '-o' needs an argument"},
        TUsageCase{"UnknownOption", {"build", "-x", "bank.json"}, 64, "", "unknown option '-x'"},
        TUsageCase{"TwoSources", {"build", "a", "b", "-o", "x.db"}, 64, "", "unexpected argument 'b'"},
        TUsageCase{"DumpWithoutOutput", {"dump", "in.db"}, 64, "", "missing -o DIR"},
        TUsageCase{"CheckWithoutFile", {"check"}, 64, "", "missing IN.db"},
        TUsageCase{"CheckHasNoOutput", {"check", "in.db", "-o", "x"}, 64, "", "unknown option '-o'"},
        TUsageCase{"UsageErrorPointsToHelp", {"check", "a", "b"}, 64, "", "Try 'brivo-dbtool check --help'"}),
    [](const testing::TestParamInfo<TUsageCase>& Info) { return std::string(Info.param.szName); });

TEST(DbToolUsageForms, TakesEveryFormOfTheOutputOptionAndDoubleDash)
{
    TTempDir dir;
    WriteFile(dir / "-odd.json", R"({"topics": ["A"], "questions": []})");
    // Run inside the folder, so that "-odd.json" is a name that looks like an option.
    const std::vector<std::vector<std::string>> forms = {
        {"build", "./-odd.json", "-o", "a.db"},
        {"build", "-ob.db", "./-odd.json"},
        {"build", "--output=c.db", "./-odd.json"},
        {"build", "--output", "d.db", "--", "-odd.json"},
    };
    for (const auto& args : forms)
    {
        // Output names resolve inside the temporary folder, one file per form: "-ob.db" joins the
        // value to the option and gives b.db.
        const TToolResult r = RunTool(args, dir.Path());
        EXPECT_EQ(r.nExit, 0) << r.Err;
    }
    // Without "--" the leading hyphen makes the name an option, hence the usage status 64.
    EXPECT_EQ(RunTool({"build", "-odd.json", "-o", "e.db"}, dir.Path()).nExit, 64);
    const std::string first = ReadFile(dir / "a.db");
    // A bank without questions is just the header. Checking the size also stops the comparison
    // below from passing on files that were never written, which ReadFile returns as "".
    EXPECT_EQ(first.size(), static_cast<size_t>(DBHEADERSIZE));
    for (const char* name : {"b.db", "c.db", "d.db"})
        EXPECT_EQ(ReadFile(dir / name), first) << name;
}

} // namespace
