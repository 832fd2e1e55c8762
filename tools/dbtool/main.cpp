// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// brivo-dbtool: builds question databases from their editable source, dumps them back to it
// and checks them the way the program will read them.

#include "CommandLine.h"
#include "TBankChecker.h"
#include "TBankDumper.h"
#include "TBankSource.h"
#include "TClassCommand.h"
#include "THistoryCommand.h"
#include "TPlanCommand.h"
#include "TProgressCommand.h"
#include "TSheetsCommand.h"
#include "import/TBankExplainer.h"
#include "import/TQuestionImport.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "study/TProfiles.h"
#include "study/TStudyCsv.h"
#include "study/TStudyHistory.h"
#include "study/TStudyPlan.h"

#include <QGuiApplication>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Exit statuses. Usage errors take sysexits' EX_USAGE, so that they never mix with check's 1 and 2.
constexpr int EXIT_OK = 0;
// Returned by main for failures other than wrong usage, whichever handler catches them. The check
// command does not need an exception to give 1: its result is passed on as the exit status.
constexpr int EXIT_ERROR = 1;
// Returned only by main's handler of TUsageError, so a command reports wrong usage by throwing and
// does not return this itself.
constexpr int EXIT_USAGE = 64;

// Printed when the first argument is -h or --help. A new command has to be entered here, in
// RunCommand and in the list of known names in main. As in the other raw texts, a closing bracket
// followed directly by a double quote would end the string.
const char* const MAINHELP = R"(Usage: brivo-dbtool COMMAND [OPTION]... ARGUMENT
Builds, dumps and checks Brivola question databases (.db).

Commands:
  build SOURCE -o OUT.db   build a database from SOURCE (a JSON file, or a folder holding bank.json)
  dump IN.db -o DIR        write IN.db as DIR/bank.json and DIR/pictures/*
  check IN.db              report everything the program would meet in IN.db
  import SOURCE -o OUT.db  build a database from the official list (JSON) or a sheet (CSV/TSV)
  history export OUT.csv   write the study history as a sheet
  history import LOG.csv --bank BANK.db  merge a sheet of answers into the study history
  sheets BANK.db --count N -o OUT.pdf  print N exam sheets and their keys as a PDF
  explain BANK.db SOURCE -o OUT.db  add official numbers, explanations and translations
  progress BANK.db         how ready the study history says the candidate is on BANK.db
  plan BANK.db --exam TIME today's statements and the chance of passing on the exam day
  classe BANK.db           every profile on this computer on BANK.db, a line each

Options:
  -h, --help               show this help (also after a command: brivo-dbtool build --help)
      --version            show the version

Exit status: 0 success; 1 error (build, dump, import) or warnings (check); 2 the program would
reject the file (check); 64 wrong usage.
The source format and every check are described in its manual page: man brivo-dbtool.
)";

// Follows the version line that main prints for --version.
const char* const LICENCE = R"(Copyright 2026 The Brivola authors
License GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";

// Printed by the build branch of RunCommand. The missing -o is found there after the help test, so
// the help can be asked for without any other argument.
const char* const BUILDHELP = R"(Usage: brivo-dbtool build SOURCE -o OUT.db
Builds a question database from SOURCE, a JSON file or a folder holding bank.json; pictures are
named relative to the JSON file's folder.

Every fault is reported as FILE: PLACE: WHAT, e.g.
  bank.json: question 12 (index 11): "answers" missing
OUT.db is written to a temporary file beside it and renamed at the end: a failed build leaves
no partial file and an older OUT.db as it was. Every byte of the output is determined by
the source (unused bytes are zero).

Options:
  -o, --output OUT.db      the database to write (required)
  -h, --help               show this help

Exit status: 0 built; 1 error in the source or while writing; 64 wrong usage.
)";

// Printed by the dump branch of RunCommand. The -o option here names a folder, though it is parsed
// by the same code as the output files of other commands.
const char* const DUMPHELP = R"(Usage: brivo-dbtool dump IN.db -o DIR
Writes the database IN.db as an editable source: DIR/bank.json and its pictures in
DIR/pictures (named after the question's id, e.g. pictures/q0012.jpg). DIR must be new or
empty. Building DIR gives back every field the format defines; values a plain source cannot
express (damaged flags, counts, picture sizes) go to "raw" fields.

Options:
  -o, --output DIR         the folder to write (required)
  -h, --help               show this help

Exit status: 0 dumped; 1 error (also: IN.db is not a question database); 64 wrong usage.
)";

// Printed by the check branch of RunCommand. The statuses 0, 1 and 2 described here are what
// TBankChecker::Check returns, passed on unchanged, so the text and that function must agree.
const char* const CHECKHELP = R"(Usage: brivo-dbtool check IN.db
Reports on standard output what the program would meet in IN.db: the signature, the header's
counts against the records present, a partial record at the end, topic counts, and each
record's oddities (topics outside the list, correct flags other than 0 and 1, no correct
answer among the three a card shows, pictures that are too large or do not decode, repeated
ids). Records are named by their index (from 0) and id.

Options:
  -h, --help               show this help

Exit status: 0 clean; 1 warnings; 2 the program would reject the file (wrong signature) or it
cannot be read; 64 wrong usage.
)";

// Printed by RunImport. The synopsis puts --withdrawn inside the brackets of --numbers-from
// because RunImport refuses the first without the second. The summary is promised as the last line
// on standard output, which binds the order of the prints there.
const char* const IMPORTHELP = R"(Usage: brivo-dbtool import SOURCE -o OUT.db [--layout statements|groups]
                            [--numbers-from EARLIER.db [--withdrawn FILE]] [--topics FILE]
                            [--skip-missing-pictures]
Builds a question database from SOURCE, told by its content:
  - the official list as JSON: an object of chapters, each an object of groups, each an
    array of statements {"q": TEXT, "a": true|false, "img": PATH}; PATH (optional) names a
    PNG, JPEG, GIF or SVG file relative to the JSON file's folder (a leading / means that
    folder too);
  - the explained list as JSON: an array of figure groups {"id": N, "topic": CHAPTER,
    "image": PATH, "statements": [{"number": OFFICIAL, "italian_text": TEXT, "answer":
    "VERO"|"FALSO", "english_translation": TEXT, "explanation": ENGLISH, "explanation_it":
    ITALIAN}]}; other keys are ignored, links [words](notes:...) become their words;
  - a sheet saved as CSV or TSV (separator ; , or tab; UTF-8, or else Windows-1252 as Excel
    saves it): columns numero (optional),
    argomento, domanda, risposta1..risposta5, esatte (e.g. 1 or 1,3), figura (optional).
    A sheet without answer columns holds statements: esatte is V or F.
Figures are fitted into 200 x 150 on white and stored as JPEG of at most 16384 bytes.

Options:
  -o, --output OUT.db          the database to write (required)
      --layout statements      one record per statement, answers "Vero" and "Falso" (default)
      --layout groups          up to three statements of one group and figure per record,
                               question "Quali affermazioni sono vere?"
      --numbers-from EARLIER.db  keep the numbers of statements whose text and figure are
                               unchanged; new ones are numbered after EARLIER's largest
      --withdrawn FILE         write EARLIER's numbers no longer in use, one a line
      --topics FILE            lines "slug<TAB>topic name" replacing the built-in topic table
      --skip-missing-pictures  import a statement whose figure is missing or unreadable
                               without its picture, instead of stopping
  -h, --help                   show this help

The last line on standard output is the summary:
  imported N statements in C chapters: R records, T topics, P pictures (F figures)
("N questions" for a sheet of questions; ", read as Windows-1252" after it for such a sheet).
Errors name the file and the place. Nothing is written on error: OUT.db and the withdrawn
list are written to temporary files beside them and renamed at the end, the list first.
OUT.db and FILE may not name SOURCE, EARLIER.db, the topics file or each other (OUT.db may be
EARLIER.db); a damaged EARLIER.db is refused.

Exit status: 0 imported; 1 error in the source or while writing; 64 wrong usage.
)";

// Printed by RunHistory for both actions. The synopsis shows --bank and --solo-profilo with import
// alone, and RunHistory refuses them with export.
const char* const HISTORYHELP = R"(Usage: brivo-dbtool history export OUT.csv [--studio FILE] [--profilo NOME]
       brivo-dbtool history import LOG.csv --bank BANK.db [--studio FILE] [--profilo NOME]
                                   [--solo-profilo NOME]
Writes the study history that Brivola keeps as a sheet, or merges such a sheet into it.
The history is FILE, or the user's own: $XDG_DATA_HOME/brivola/studio.sqlite
(~/.local/share/brivola/studio.sqlite when XDG_DATA_HOME is unset); with --profilo, that
profile's history among those kept beside it.

The sheet: UTF-8, fields separated by ';', a header line, one answer a line. Columns, in any
order: quando (ISO 8601 time with zone), numero (the statement's number in BANK), impronta
(the statement's fingerprint, 32 hex digits; where present it wins over numero), esatta (1/0),
indovinata (1/0, optional), modo (esame, simulazione, argomento, errori, indice, ripasso), quiz
(any text grouping lines into one quiz), secondi (optional), profilo (whose answers: written on
export, read on import only with --solo-profilo). Other columns are ignored.

export writes every column, oldest answer first; OUT.csv is written atomically.
import adds only the answers that are not there already (same fingerprint, time and quiz),
so a sheet imported twice adds nothing the second time. A fault names the sheet's line, and
then nothing is written.

Options:
      --studio FILE            the history to use instead of the user's own
      --profilo NOME           the history of the profile NOME (a profile never used exports
                               an empty sheet)
      --solo-profilo NOME      import only the lines whose profilo is NOME
      --bank BANK.db           the database the sheet's numbers refer to (import)
  -h, --help                   show this help

Exit status: 0 done; 1 error (the history cannot be used, a fault in the sheet, no such
profile); 64 wrong usage.
)";

// Printed by RunSheets. The limits are written out as text: 1000 repeats TSheetsCommand::MAXSHEETS
// and 4294967295 the largest uint32_t, so a change of either must be made here too.
const char* const SHEETSHELP = R"(Usage: brivo-dbtool sheets BANK.db --count N [--seed S] [--autoscuola NOME]
                           [--explanations] -o OUT.pdf
Prints N exam sheets drawn from BANK.db as today's exam draws them (30 statements shared among
the topics by their size), for a class to answer on paper, and after them the keys. A4 pages; a
statement is never cut across two pages, and a last page never holds one alone where the page
before can take it. Page one of a sheet holds the school, the candidate, the date, the sheet's
number and code, and an answer grid (a cell of boxes per statement, and boxes for the errors and
the verdict); every page names the sheet and has a line for the candidate. The keys are laid out
as the grids, several to a page. A bank smaller than an exam gives shorter sheets, which say so.

Sheet k is drawn with the seed S+k-1 and carries it as its code, so the same seed prints the
same sheets again, and 'sheets BANK.db --count 1 --seed CODE' prints one sheet again alone.
Without --seed the seed is taken from the clock and said on standard output.
OUT.pdf is written to a temporary file beside it and renamed at the end.

Options:
      --count N                how many sheets (1 to 1000; required)
      --seed S                 the first sheet's seed, 0 to 4294967295
      --autoscuola NOME        the school's name on the sheets, for this run; else the one set
                               in Brivola (File > Profili...), else a line to fill in
      --explanations           each key also carries the explanation of its statements, with
                               the credit the bank keeps for them
  -o, --output OUT.pdf         the PDF to write (required)
  -h, --help                   show this help

Exit status: 0 written; 1 error (BANK.db cannot be read or holds no statement, OUT.pdf cannot be
written); 64 wrong usage.
)";

// Printed by RunExplain. The command takes two plain arguments, the bank first and the source
// second, and their order is the only thing that tells them apart.
const char* const EXPLAINHELP = R"(Usage: brivo-dbtool explain BANK.db SOURCE -o OUT.db [--report FILE] [--credit TEXT]
Adds to each statement of BANK.db that SOURCE holds its official number, its explanation in
Italian and its translation (statement and explanation, with the language), and writes the
result as OUT.db, in the second format. SOURCE is the explained list (a JSON array of figure
groups, as 'import' reads it) or a sheet with the columns spiegazione, numero ufficiale,
traduzione, lingua and fonte.

A statement is found by its text (letter forms, blanks, typographic and straight quotes
compared as a reader sees them) and its answers. Where one text stands beside several
figures in BANK.db, the other statements of the same group (for a sheet: of the same figure)
tell which figure is meant; a statement they cannot tell apart is not certain and gets
nothing. Nothing else of BANK.db changes: numbers, texts, chapters, figures, and what the
study history knows each statement by.

Options:
  -o, --output OUT.db          the database to write (required); never BANK.db or SOURCE
      --report FILE            the statements of SOURCE not found or not certain, one a line
      --credit TEXT            the source's name and licence, kept in the bank and printed
                               with the explanations (else the sheet's "fonte", else the bank's)
  -h, --help                   show this help

The last line on standard output is the summary:
  explained E of N statements; of S in the source, F not found, U not certain

Exit status: 0 written; 1 error (BANK.db or SOURCE cannot be read, OUT.db cannot be written,
OUT.db or FILE is an input); 64 wrong usage.
)";

// Printed by RunProgress. The 50 answers named here are fixed text, while the table takes the
// figure from TProgressReport::MINANSWERS; the two have to be kept equal.
const char* const PROGRESSHELP =
    R"(Usage: brivo-dbtool progress BANK.db [--studio FILE] [--profilo NOME] [--at TIME] [--json]
Reports from the study history how ready the candidate is on BANK.db: per topic the statements,
how many were seen, how many are mastered (a chance of at least 0.9 of a right answer), weak
(seen, below 0.75) and due for review; and the chance of passing today's exam (at most 3
errors in 30 statements drawn from BANK.db as Brivola draws them), with its range and the
expected errors. The chance is given once the history holds at least 50 answers on BANK.db.
The history is only read.

Options:
      --studio FILE            the history to use instead of the user's own
      --profilo NOME           the history of the profile NOME; one never used has no answers
      --at TIME                the moment asked about, ISO 8601 with zone
                               (2026-12-18T09:00:00+01:00); now when not given
      --json                   one JSON object: answers, statements, seen, p_pass, p_pass_low,
                               p_pass_high (null below 50 answers), expected_errors, topics
                               (name, statements, seen, mastered, p_correct) and today's exams
                               on BANK.db, oldest first (when, errors, passed)
  -h, --help                   show this help

Exit status: 0 done; 1 error (the bank or the history cannot be read, no such profile); 64
wrong usage.
)";

// Printed by RunClass. There is no --profilo here, as the report covers the main history and the
// profiles beside it; --studio moves the place where both are looked for.
const char* const CLASSHELP = R"(Usage: brivo-dbtool classe BANK.db [--studio FILE] [--at TIME] [--json]
Reports on every profile of this computer (the user's own history and the profiles kept beside
it) a line each on BANK.db: the answers, today's exams sat and passed, the last exam's errors and
date, the chance of passing today's exam with its range (from 50 answers), and the three topics
of the lowest chance of a right answer among those answered; then the three the class as a whole
is weakest on. A profile never used, and one whose history cannot be read, say so on their line.
Every history is only read.

Options:
      --studio FILE            the main history to use instead of the user's own; the profiles
                               are those kept beside it
      --at TIME                the moment asked about, ISO 8601 with zone; now when not given
      --json                   one JSON object: bank, at, profiles (name, used, error, answers,
                               exams, passed, last_exam {when, errors, passed} or null, p_pass,
                               p_pass_low, p_pass_high, weakest) and the class's weakest
  -h, --help                   show this help

Exit status: 0 done; 1 error (the bank cannot be read); 64 wrong usage.
)";

// Printed by RunPlan. The figures in the text repeat values held in code: 600 goes with
// TStudyPlan::MAXPERDAY, 0.5 and 0.99 with the test in RunPlan, and 0.9 with the initial value of
// TOptions::fTarget.
const char* const PLANHELP = R"(Usage: brivo-dbtool plan BANK.db --exam TIME [--count K] [--at TIME] [--target P]
                          [--studio FILE | --profilo NOME] [--json]
Plans the study of BANK.db to the exam at TIME from the study history: today's statements (K of
them, or the plan's own amount: what reaches the target chance, less what was answered today),
the most useful for the exam day first (the review of what would be forgotten by then, the
statements not yet met, the weak ones); the chance of passing today; the chance of passing on the
exam day if K (or the plan's amount) are answered each day until then, chosen as the plan
chooses them, with its range; and the answers a day that reach the target chance, or that it
cannot be reached in the days left. The history is only read.

Options:
      --exam TIME              the exam's start, ISO 8601 with zone (2027-01-12T09:00:00+01:00)
      --count K                answers a day, 0 to 600
      --at TIME                the moment asked about, ISO 8601 with zone; now when not given
      --target P               the chance of passing aimed at, from 0.5 to 0.99 (0.9)
      --studio FILE            the history to use instead of the user's own
      --profilo NOME           the history of the profile NOME
      --json                   one JSON object: statements (numbers, in order), count, per_day,
                               p_pass_today (with _low, _high), p_pass_exam (with _low, _high),
                               target, per_day_for_target (null when it cannot be reached),
                               target_reachable, minutes_per_day_for_target, answered_today,
                               days, exam, backtest
  -h, --help                   show this help

Exit status: 0 done; 1 error (the bank, the history or the profile cannot be read); 64 wrong usage.
)";

// What ParseArguments makes of the words after the command. It holds copies of the strings, so
// pointers that commands take into Values stay good as long as this object lives.
struct TArguments
{
    // In the order given, without the command's name. Words after "--" land here even when they
    // begin with a dash.
    std::vector<std::string> Positional;
    // Filled only for commands that take -o. When it is given more than once the last one holds,
    // whereas a repeated option in Values is refused.
    std::optional<std::string> Output;
    std::map<std::string, std::string> Values; // long options with a value, by name
    // The commands only ask whether this is empty, which is enough while none of them declares
    // more than one flag. A command with a second flag must look them up by name.
    std::vector<std::string> Flags;            // long options without one
    // Parsing goes on after -h, so an unknown option beside it is still an error. The commands
    // test this before they ask for required arguments.
    bool bHelp = false;
};

// Thrown for a wrong command line. It has no base class, so neither the handler for Exception nor
// the one for std::exception can take it, and main can answer it with its own status and a hint at
// the help.
class TUsageError
{
public:
    explicit TUsageError(std::string Text) : m_Text(std::move(Text)) {}
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

// GNU-style: options anywhere, "-o X", "-oX", "--output X", "--output=X", "--" ends the options.
TArguments ParseArguments(int argc, char** argv, int nFirst, bool bHasOutput,
                          std::initializer_list<std::string_view> ValueOptions = {},
                          std::initializer_list<std::string_view> FlagOptions = {})
{
    // Compares whole names, so a shortened option such as --stud is not accepted for --studio.
    auto isIn = [](std::initializer_list<std::string_view> List, std::string_view Name)
    { return std::find(List.begin(), List.end(), Name) != List.end(); };
    TArguments args;
    // Turned off by "--"; from then on each word is positional, which lets a file name begin with
    // a dash.
    bool bOptions = true;
    for (int i = nFirst; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // A lone "-" and an empty word count as arguments too. The empty test must come before
        // arg[0] is looked at as an option's first character.
        if (!bOptions || arg == "-" || arg.empty() || arg[0] != '-')
            args.Positional.push_back(arg);
        else if (arg == "--")
            bOptions = false;
        else if (arg == "-h" || arg == "--help")
            args.bHelp = true;
        else if (bHasOutput && (arg == "-o" || arg == "--output"))
        {
            // The next word is taken as the name whatever it looks like, even with a dash in
            // front; only the end of the line is an error.
            if (i + 1 >= argc)
                throw TUsageError("option '" + arg + "' needs an argument");
            args.Output = argv[++i];
        }
        else if (bHasOutput && arg.rfind("--output=", 0) == 0)
            args.Output = arg.substr(9);
        else if (isIn(FlagOptions, arg))
            args.Flags.push_back(arg);
        else if (isIn(ValueOptions, arg.substr(0, arg.find('='))))
        {
            // The first equals sign divides name and value, so --credit=a=b gives the value a=b.
            // Without one, npos makes the substr below return the whole word as the name. Flags
            // were compared unsplit before this, so --json=1 is no flag and ends as an unknown
            // option.
            const std::size_t nEquals = arg.find('=');
            const std::string name = arg.substr(0, nEquals);
            if (nEquals == std::string::npos && i + 1 >= argc)
                throw TUsageError("option '" + arg + "' needs an argument");
            // The separate form advances i, so that the value is not read again as an argument;
            // the check above made sure there is a next word.
            const std::string value = nEquals == std::string::npos ? argv[++i] : arg.substr(nEquals + 1);
            // Refusing empty values here lets the commands take any value they find as non-empty.
            if (value.empty())
                throw TUsageError("option '" + name + "' needs a non-empty argument");
            // A repeated option stops the run, because the map would keep only one of the two
            // values.
            if (args.Values.count(name))
                throw TUsageError("option '" + name + "' given twice");
            args.Values[name] = value;
        }
        else if (bHasOutput && arg.rfind("-o", 0) == 0 && arg.size() > 2)
            args.Output = arg.substr(2);
        else
            throw TUsageError("unknown option '" + arg + "'");
    }
    // Reached by -o followed by an empty word and by "--output=" with nothing after it. Tested
    // after the loop, so one check serves all the spellings.
    if (args.Output && args.Output->empty())
        throw TUsageError("the output name is empty");
    return args;
}

// For commands with exactly one plain argument. szWhat is the name the usage text gives it; with
// too many, the message quotes the first one in excess.
void RequireOne(const TArguments& Args, const char* szWhat)
{
    if (Args.Positional.empty())
        throw TUsageError(std::string("missing ") + szWhat);
    if (Args.Positional.size() > 1)
        throw TUsageError("unexpected argument '" + Args.Positional[1] + "'");
}

// Pages and SVG figures are painted with Qt's fonts, which need an application object; no window
// is shown, so the platform is one that needs no display unless the environment names another.
std::unique_ptr<QGuiApplication> PaintingApplication(char* szProgram, const char* szCommand)
{
    // Has to be set before the application object is built, because Qt picks its platform plugin
    // then. A value already in the environment is left alone.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", BRIVO_DBTOOL_QPA_PLATFORM);
    // Qt's own notes (a session variable unset, a font substituted) are not the tool's messages.
    static std::string command;
    // The message handler is a plain function pointer, so its lambda can capture nothing; the
    // command's name reaches it through this static string.
    command = szCommand;
    // Installed before the application is constructed, so that notes Qt writes during its start
    // are filtered as well. Debug, info and warning messages are dropped; critical and fatal ones
    // go to standard error under the command's name.
    qInstallMessageHandler(
        [](QtMsgType Type, const QMessageLogContext&, const QString& Message)
        {
            if (Type == QtCriticalMsg || Type == QtFatalMsg)
                std::cerr << "brivo-dbtool " << command << ": " << Message.toStdString() << "\n";
        });
    // QGuiApplication keeps a reference to the count and uses the array for as long as it lives,
    // which is longer than this call; hence both are static. The count is 1, so Qt sees only the
    // program's name and does not try to read the tool's own options.
    static int nQtArgs = 1;
    static char* qtArgs[] = {szProgram, nullptr};
    // The initialiser of a static runs only at the first call; this sets the name at later calls
    // too.
    qtArgs[0] = szProgram;
    // The caller must keep the pointer in a variable while it paints: a discarded result would
    // destroy the application at once.
    return std::make_unique<QGuiApplication>(nQtArgs, qtArgs);
}

// Turns the command line into TImportOptions, runs the import and prints its summary. Wrong
// options are found before the Qt application is made and before the source is opened.
int RunImport(int argc, char** argv)
{
    const TArguments args = ParseArguments(
        argc, argv, 2, true, {"--layout", "--numbers-from", "--withdrawn", "--topics"}, {"--skip-missing-pictures"});
    // The comma operator prints first and then yields the status, so help and return fit in one
    // statement.
    if (args.bHelp)
        return std::cout << IMPORTHELP, EXIT_OK;
    RequireOne(args, "SOURCE");
    if (!args.Output)
        throw TUsageError("missing -o OUT.db");
    TImportOptions options;
    options.Source = PathFromText(args.Positional[0]);
    options.Output = PathFromText(*args.Output);
    // Gives the option's value as a path, or nothing when it was not given, so the optional fields
    // below can be assigned directly.
    auto value = [&](const char* szName) -> std::optional<std::filesystem::path>
    {
        const auto it = args.Values.find(szName);
        return it == args.Values.end() ? std::nullopt : std::optional<std::filesystem::path>(PathFromText(it->second));
    };
    // Without the option the layout stays as TImportOptions sets it. Any word other than the two
    // names is refused, not taken for the default.
    if (const auto layout = args.Values.find("--layout"); layout != args.Values.end())
    {
        if (layout->second == "statements")
            options.Layout = TImportLayout::Statements;
        else if (layout->second == "groups")
            options.Layout = TImportLayout::Groups;
        else
            throw TUsageError("--layout is 'statements' or 'groups', not '" + layout->second + "'");
    }
    options.NumbersFrom = value("--numbers-from");
    options.Withdrawn = value("--withdrawn");
    options.Topics = value("--topics");
    // The withdrawn list consists of the earlier bank's numbers no longer in use, so without an
    // earlier bank there is nothing to compare with.
    if (options.Withdrawn && !options.NumbersFrom)
        throw TUsageError("--withdrawn needs --numbers-from");
    options.bSkipMissingPictures = !args.Flags.empty();

    // Not used by name below, but it must live until the import is done, as figures may be painted
    // with Qt's fonts.
    const std::unique_ptr<QGuiApplication> pApplication = PaintingApplication(argv[0], "import");
    const TImportSummary summary = *TQuestionImport::Run(options);
    // Each skipped picture is named on standard error and only their count goes to standard
    // output, so a script reading the summary is not disturbed.
    for (const std::string& line : summary.Skipped)
        std::cerr << "brivo-dbtool import: warning: " << line << " (imported without picture)\n";
    if (!summary.Skipped.empty())
        std::cout << summary.Skipped.size() << " statements imported without picture\n";
    if (summary.bNumbersFrom)
        std::cout << "numbers: " << summary.nKept << " kept, " << summary.nNew << " new, " << summary.nWithdrawn
                  << " withdrawn\n";
    // Must remain the last print to standard output: the help promises the summary there.
    std::cout << summary.SummaryLine() << "\n";
    return EXIT_OK;
}

// Serves both directions. It checks the action and the number of arguments, finds the history file
// from --studio and --profilo, and then goes to Export or Import, refusing for export the options
// that only import can use.
int RunHistory(int argc, char** argv)
{
    const TArguments args = ParseArguments(argc, argv, 2, false, {"--studio", "--bank", "--profilo", "--solo-profilo"});
    if (args.bHelp)
        return std::cout << HISTORYHELP, EXIT_OK;
    const auto value = [&](const char* szName)
    {
        const auto it = args.Values.find(szName);
        return it == args.Values.end() ? std::optional<std::filesystem::path>() : PathFromText(it->second);
    };
    if (args.Positional.empty())
        throw TUsageError("missing 'export' or 'import'");
    const std::string& action = args.Positional[0];
    if (action != "export" && action != "import")
        throw TUsageError("history does 'export' or 'import', not '" + action + "'");
    // Tested after the action is known, so the message can name the missing file as the usage text
    // does: OUT.csv for export, LOG.csv for import.
    if (args.Positional.size() < 2)
        throw TUsageError(action == "export" ? "missing OUT.csv" : "missing LOG.csv");
    if (args.Positional.size() > 2)
        throw TUsageError("unexpected argument '" + args.Positional[2] + "'");
    const auto named = value("--studio");
    const auto profile = args.Values.find("--profilo");
    const auto only = args.Values.find("--solo-profilo");
    // The default is asked for only when no file is named, so --studio also works where the system
    // gives no data folder.
    std::filesystem::path studio = named ? *named : THistoryCommand::DefaultStudio();
    // Starts from the history found above, so with both options the profile is looked for beside
    // the file that --studio names.
    if (profile != args.Values.end())
        studio = THistoryCommand::ProfileHistory(studio, profile->second);
    const std::filesystem::path file = PathFromText(args.Positional[1]);
    if (action == "export")
    {
        if (value("--bank"))
            throw TUsageError("--bank is for history import");
        if (only != args.Values.end())
            throw TUsageError("--solo-profilo is for history import");
        // Export needs to know whether a profile was asked for: a missing history is then an empty
        // sheet, while without --profilo it is an error.
        const bool bProfile = profile != args.Values.end();
        // The name for the profilo column is the given profile; for the user's own history it is
        // the main profile's name; for a file named by --studio alone it is empty, as nothing
        // tells whose history that is.
        THistoryCommand::Export(file, studio,
                                bProfile ? profile->second
                                : named  ? std::string()
                                         : THistoryCommand::MainProfileName(),
                                bProfile, std::cout);
        return EXIT_OK;
    }
    const auto bank = value("--bank");
    if (!bank)
        throw TUsageError("missing --bank BANK.db");
    // A null pointer stands for all lines; otherwise it points into args, which outlives the call.
    THistoryCommand::Import(file, *bank, studio, only == args.Values.end() ? nullptr : &only->second, std::cout);
    return EXIT_OK;
}

// A whole number from MIN to MAX written in decimal digits alone, or nothing.
template <typename T> std::optional<T> WholeNumber(const std::string& Text, T nMin, T nMax)
{
    T nValue{};
    const char* const pEnd = Text.data() + Text.size();
    // from_chars skips no blanks and ignores the locale, and it reports a number too large for T
    // as an error instead of wrapping it.
    const auto [pStop, error] = std::from_chars(Text.data(), pEnd, nValue);
    // The stop must be the end of the text, so 40x and 4.5 are refused. The sign tests refuse -0,
    // which from_chars would read as 0 for a signed type; +40 is refused too, while 007 passes as
    // 7.
    if (Text.empty() || Text[0] == '-' || Text[0] == '+' || error != std::errc() || pStop != pEnd || nValue < nMin ||
        nValue > nMax)
        return std::nullopt;
    return nValue;
}

// Checks count and seed, settles the school's name and leaves drawing and printing to
// TSheetsCommand::Run.
int RunSheets(int argc, char** argv)
{
    const TArguments args =
        ParseArguments(argc, argv, 2, true, {"--count", "--seed", "--autoscuola"}, {"--explanations"});
    if (args.bHelp)
        return std::cout << SHEETSHELP, EXIT_OK;
    RequireOne(args, "BANK.db");
    if (!args.Output)
        throw TUsageError("missing -o OUT.pdf");
    const auto count = args.Values.find("--count");
    if (count == args.Values.end())
        throw TUsageError("missing --count N");
    // The type is deduced as int from the two limits. Text that is no number and a number out of
    // range both come back as nothing, so one message covers them.
    const std::optional<int> nCount = WholeNumber(count->second, 1, TSheetsCommand::MAXSHEETS);
    if (!nCount)
        throw TUsageError("--count is a whole number from 1 to " + std::to_string(TSheetsCommand::MAXSHEETS) +
                          ", not '" + count->second + "'");
    // The cast keeps the low 32 bits of the clock's tick count. Run prints the seed it used, so a
    // run without --seed can be repeated as well.
    uint32_t nSeed = static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    if (const auto seed = args.Values.find("--seed"); seed != args.Values.end())
    {
        // The type is spelled out because 0 and UINT32_MAX have different types and T could not be
        // deduced from them.
        const std::optional<uint32_t> nGiven = WholeNumber<uint32_t>(seed->second, 0, UINT32_MAX);
        if (!nGiven)
            throw TUsageError("--seed is a whole number from 0 to 4294967295, not '" + seed->second + "'");
        nSeed = *nGiven;
    }
    // Kept in a variable to the end of the function, since the sheets are laid out and painted
    // while it must exist.
    const std::unique_ptr<QGuiApplication> pApplication = PaintingApplication(argv[0], "sheets");
    TSheetsCommand::TSheetsOptions options;
    options.nCount = *nCount;
    options.nSeed = nSeed;
    const auto school = args.Values.find("--autoscuola");
    // A name on the command line wins over the one set in the window, for this run only. If
    // neither gives one the string is empty, which leaves the line on the sheet to be filled in by
    // hand.
    options.School =
        QString::fromStdString(school == args.Values.end() ? THistoryCommand::SchoolName() : school->second)
            .toStdU16String();
    options.bExplanations = !args.Flags.empty();
    TSheetsCommand::Run(PathFromText(args.Positional[0]), options, PathFromText(*args.Output), std::cout);
    return EXIT_OK;
}

// Takes two plain arguments, so it counts them itself where other commands use RequireOne. The
// message names the first one that is missing.
int RunExplain(int argc, char** argv)
{
    const TArguments args = ParseArguments(argc, argv, 2, true, {"--report", "--credit"});
    if (args.bHelp)
        return std::cout << EXPLAINHELP, EXIT_OK;
    if (args.Positional.size() < 2)
        throw TUsageError(args.Positional.empty() ? "missing BANK.db" : "missing SOURCE");
    if (args.Positional.size() > 2)
        throw TUsageError("unexpected argument '" + args.Positional[2] + "'");
    if (!args.Output)
        throw TUsageError("missing -o OUT.db");
    TExplainOptions options;
    options.Bank = PathFromText(args.Positional[0]);
    options.Source = PathFromText(args.Positional[1]);
    options.Output = PathFromText(*args.Output);
    // The report and the credit are set only when given, so the options otherwise keep their
    // initial state.
    if (const auto report = args.Values.find("--report"); report != args.Values.end())
        options.Report = PathFromText(report->second);
    if (const auto credit = args.Values.find("--credit"); credit != args.Values.end())
        options.Credit = credit->second;
    const TExplainSummary summary = TBankExplainer::Run(options);
    std::cout << summary.SummaryLine() << "\n";
    return EXIT_OK;
}

// --at TIME, or now.
int64_t MomentOf(const TArguments& Args)
{
    // Used by progress and classe. Each calls it once and passes the result on, so a whole report
    // speaks of a single moment even when it is taken from the clock.
    const auto at = Args.Values.find("--at");
    if (at == Args.Values.end())
        return TStudyHistory::NowMs();
    const std::optional<int64_t> parsed = TStudyCsv::ParseIsoTime(at->second);
    if (!parsed)
        throw TUsageError("--at takes an ISO 8601 time with zone, not '" + at->second + "'");
    return *parsed;
}

// --studio FILE, or the user's own history.
std::filesystem::path StudioOf(const TArguments& Args)
{
    const auto studio = Args.Values.find("--studio");
    return studio == Args.Values.end() ? THistoryCommand::DefaultStudio() : PathFromText(studio->second);
}

// Settles the moment first, then the history, then the report. A malformed --at is thus reported
// before any history or profile is looked up.
int RunProgress(int argc, char** argv)
{
    const TArguments args = ParseArguments(argc, argv, 2, false, {"--studio", "--at", "--profilo"}, {"--json"});
    if (args.bHelp)
        return std::cout << PROGRESSHELP, EXIT_OK;
    RequireOne(args, "BANK.db");
    const int64_t nAtMs = MomentOf(args);
    std::filesystem::path studio = StudioOf(args);
    const auto profile = args.Values.find("--profilo");
    // As in RunHistory, the profile is searched beside the history chosen so far, which --studio
    // may have moved.
    if (profile != args.Values.end())
        studio = THistoryCommand::ProfileHistory(studio, profile->second);
    // The profile goes in as a pointer because its absence matters: with null, a missing history
    // is an error; with a name, it is a profile without answers.
    TProgressCommand::Run(PathFromText(args.Positional[0]), studio,
                          profile == args.Values.end() ? nullptr : &profile->second, nAtMs, !args.Flags.empty(),
                          std::cout);
    return EXIT_OK;
}

// Needs no choice of profile: it passes the main history, from which the others are found, and the
// name the main one is to be shown under.
int RunClass(int argc, char** argv)
{
    const TArguments args = ParseArguments(argc, argv, 2, false, {"--studio", "--at"}, {"--json"});
    if (args.bHelp)
        return std::cout << CLASSHELP, EXIT_OK;
    RequireOne(args, "BANK.db");
    const int64_t nAtMs = MomentOf(args);
    TClassCommand::Run(PathFromText(args.Positional[0]), StudioOf(args), THistoryCommand::MainProfileName(), nAtMs,
                       !args.Flags.empty(), std::cout);
    return EXIT_OK;
}

// Gathers and checks the options for TPlanCommand::Run. Times and numbers are checked before the
// history is chosen, so wrong usage is told ahead of a missing profile.
int RunPlan(int argc, char** argv)
{
    const TArguments args = ParseArguments(
        argc, argv, 2, false, {"--studio", "--profilo", "--at", "--exam", "--count", "--target"}, {"--json"});
    if (args.bHelp)
        return std::cout << PLANHELP, EXIT_OK;
    RequireOne(args, "BANK.db");
    const auto value = [&](const char* szName) -> std::optional<std::string>
    {
        const auto it = args.Values.find(szName);
        return it == args.Values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    // Shared by --exam and --at; the option's name is passed in so that the message points at the
    // right one.
    const auto time = [](const std::string& Name, const std::string& Text)
    {
        const std::optional<int64_t> parsed = TStudyCsv::ParseIsoTime(Text);
        if (!parsed)
            throw TUsageError(Name + " takes an ISO 8601 time with zone, not '" + Text + "'");
        return *parsed;
    };
    TPlanCommand::TOptions options;
    options.Bank = PathFromText(args.Positional[0]);
    const auto exam = value("--exam");
    if (!exam)
        throw TUsageError("missing --exam TIME");
    options.nExamMs = time("--exam", *exam);
    options.nAtMs = value("--at") ? time("--at", *value("--at")) : TStudyHistory::NowMs();
    // Equal times are refused too, so the plan is always asked about a moment strictly before the
    // exam.
    if (options.nExamMs <= options.nAtMs)
        throw TUsageError("the exam (--exam " + *exam + ") is not after the moment asked about");
    if (const auto count = value("--count"))
    {
        // 0 is allowed and differs from no count at all: it asks for a forecast with no further
        // answers, while an empty nCount leaves the amount to the plan.
        options.nCount = WholeNumber(*count, 0, TStudyPlan::MAXPERDAY);
        if (!options.nCount)
            throw TUsageError("--count is a whole number from 0 to " + std::to_string(TStudyPlan::MAXPERDAY) +
                              ", not '" + *count + "'");
    }
    if (const auto target = value("--target"))
    {
        char* pEnd = nullptr;
        const double f = std::strtod(target->c_str(), &pEnd);
        // The end pointer must reach the end of the text, which refuses 0.9x. The range is written
        // as a negated test so that "nan", which strtod accepts, fails it too; with f < 0.5 || f >
        // 0.99 it would pass.
        if (pEnd != target->c_str() + target->size() || !(f >= 0.5 && f <= 0.99))
            throw TUsageError("--target is a chance from 0.5 to 0.99, not '" + *target + "'");
        options.fTarget = f;
    }
    const auto studio = value("--studio");
    const auto profile = value("--profilo");
    // Differs from history and progress, where both may be given: here a profile is looked up only
    // beside the user's own history.
    if (studio && profile)
        throw TUsageError("--studio and --profilo exclude each other");
    if (profile)
    {
        const TProfiles profiles(THistoryCommand::DefaultStudio().parent_path());
        if (!TProfiles::Check(*profile).empty() || !profiles.Exists(*profile))
            throw Exception("no profile named '" + *profile + "'");
        options.Studio = profiles.HistoryOf(*profile);
    }
    else
        options.Studio = studio ? PathFromText(*studio) : THistoryCommand::DefaultStudio();
    options.bJson = !args.Flags.empty();
    TPlanCommand::Run(options, std::cout);
    return EXIT_OK;
}

// Sends each command to its code and returns the exit status. The three short commands are handled
// in place, the others have a function of their own. Errors are not caught here but travel to
// main, which knows how to word them.
int RunCommand(const std::string& Command, int argc, char** argv)
{
    if (Command == "build")
    {
        // Parsing starts at index 2, behind the program's name and the command. No further options
        // are declared, so anything except help and the output is refused.
        const TArguments args = ParseArguments(argc, argv, 2, true);
        if (args.bHelp)
            return std::cout << BUILDHELP, EXIT_OK;
        RequireOne(args, "SOURCE");
        if (!args.Output)
            throw TUsageError("missing -o OUT.db");
        TBankSource::Build(PathFromText(args.Positional[0]), PathFromText(*args.Output));
        return EXIT_OK;
    }
    if (Command == "dump")
    {
        const TArguments args = ParseArguments(argc, argv, 2, true);
        if (args.bHelp)
            return std::cout << DUMPHELP, EXIT_OK;
        RequireOne(args, "IN.db");
        if (!args.Output)
            throw TUsageError("missing -o DIR");
        // Standard error is handed over for what the dump has to say, so standard output stays
        // empty.
        TBankDumper::Dump(PathFromText(args.Positional[0]), PathFromText(*args.Output), std::cerr);
        return EXIT_OK;
    }
    if (Command == "check")
    {
        const TArguments args = ParseArguments(argc, argv, 2, false);
        if (args.bHelp)
            return std::cout << CHECKHELP, EXIT_OK;
        RequireOne(args, "IN.db");
        // The findings go to standard output and std::cerr is passed separately. The result
        // becomes the exit status as it is, so it must stay within the values the help describes.
        const int nResult = TBankChecker::Check(PathFromText(args.Positional[0]), std::cout, std::cerr);
        std::cout.flush();
        return nResult;
    }
    if (Command == "import")
        return RunImport(argc, argv);
    if (Command == "history")
        return RunHistory(argc, argv);
    if (Command == "sheets")
        return RunSheets(argc, argv);
    if (Command == "progress")
        return RunProgress(argc, argv);
    if (Command == "classe")
        return RunClass(argc, argv);
    if (Command == "explain")
        return RunExplain(argc, argv);
    if (Command == "plan")
        return RunPlan(argc, argv);
    // Reached when no name above matched. As main does not know the name either, its hint leads to
    // the general help.
    throw TUsageError("unknown command '" + Command + "'");
}

} // namespace

// Prepares the arguments, answers help and version itself and leaves the rest to RunCommand. The
// handlers below turn what is thrown into one message on standard error and an exit status, so a
// command needs no error printing of its own.
int main(int nArgs, char** szArgs)
{
    // Declared first and therefore destroyed last: it is still there when the handlers write their
    // messages.
    const TUtf8Console console;
    std::vector<std::string> arguments = CommandLineArguments(nArgs, szArgs);
    // These point into the strings in arguments, which must not be changed or resized after this,
    // or the pointers would dangle.
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    // argv ends with a null pointer by convention. The count below is taken from arguments, so the
    // null is not counted.
    pointers.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());
    char** argv = pointers.data();
    // Empty when the program is run without arguments; the try block then reports a missing
    // command. The copy also keeps the name at hand for the handlers.
    std::string command = argc > 1 ? argv[1] : "";
    // Only the first argument is looked at. A -h after a command is left to that command, which
    // prints its own help.
    if (command == "-h" || command == "--help")
        return std::cout << MAINHELP, EXIT_OK;
    if (command == "--version")
        return std::cout << "brivo-dbtool " BRIVO_VERSION "\n" << LICENCE, EXIT_OK;
    try
    {
        // Thrown inside the try block so that it takes the same path as any wrong usage, with the
        // hint and status 64.
        if (command.empty())
            throw TUsageError("missing command");
        return RunCommand(command, argc, argv);
    }
    catch (const TUsageError& e)
    {
        // Decides whether the hint names the command: a build without output says Try
        // 'brivo-dbtool build --help', while a misspelt command gets Try 'brivo-dbtool --help',
        // since it has no help of its own. The list must match the names in RunCommand.
        const bool bKnown = command == "build" || command == "dump" || command == "check" || command == "import" ||
                            command == "history" || command == "sheets" || command == "progress" ||
                            command == "classe" || command == "explain" || command == "plan";
        const std::string prefix = "brivo-dbtool" + (bKnown ? " " + command : std::string());
        std::cerr << prefix << ": " << e.Text() << "\nTry '" << prefix << " --help'.\n";
        return EXIT_USAGE;
    }
    catch (const Exception& e)
    {
        // These are failures the tool words itself, such as a missing history. There is no hint at
        // the help, because the command line was in order.
        std::cerr << "brivo-dbtool " << command << ": " << e.Message() << "\n";
        return EXIT_ERROR;
    }
    catch (const std::bad_alloc&)
    {
        // Stands before the handler for std::exception, the base class of bad_alloc, which would
        // otherwise take it. The message is written piece by piece, without building a new string
        // while memory is short.
        std::cerr << "brivo-dbtool " << command << ": out of memory\n";
        return EXIT_ERROR;
    }
    catch (const std::exception& e)
    {
        // Out of memory or a file system error that we did not foresee: still a message, not a crash.
        std::cerr << "brivo-dbtool " << command << ": " << e.what() << "\n";
        // The same status as for the tool's own errors, so a script need not tell the two apart.
        return EXIT_ERROR;
    }
}
