// brivo-dbtool: builds question databases from their editable source, dumps them back to it
// and checks them the way the program will read them.

#include "TBankChecker.h"
#include "TBankDumper.h"
#include "TBankSource.h"
#include "platform/core/Exceptions.h"

#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Exit statuses. Usage errors take sysexits' EX_USAGE, so that they never mix with check's 1 and 2.
constexpr int EXIT_OK = 0;
constexpr int EXIT_ERROR = 1;
constexpr int EXIT_USAGE = 64;

const char* const MAINHELP = R"(Usage: brivo-dbtool COMMAND [OPTION]... ARGUMENT
Builds, dumps and checks Brivola question databases (.db).

Commands:
  build SOURCE -o OUT.db   build a database from SOURCE (a JSON file, or a folder holding bank.json)
  dump IN.db -o DIR        write IN.db as DIR/bank.json and DIR/pictures/*
  check IN.db              report everything the program would meet in IN.db

Options:
  -h, --help               show this help (also after a command: brivo-dbtool build --help)
      --version            show the version

Exit status: 0 success; 1 error (build, dump) or warnings (check); 2 the program would
reject the file (check); 64 wrong usage.
The source format is described in tools/dbtool/README.md.
)";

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

struct TArguments
{
    std::vector<std::string> Positional;
    std::optional<std::string> Output;
    bool bHelp = false;
};

class TUsageError
{
public:
    explicit TUsageError(std::string Text) : m_Text(std::move(Text)) {}
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

// GNU-style: options anywhere, "-o X", "-oX", "--output X", "--output=X", "--" ends the options.
TArguments ParseArguments(int argc, char** argv, int nFirst, bool bHasOutput)
{
    TArguments args;
    bool bOptions = true;
    for (int i = nFirst; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (!bOptions || arg == "-" || arg.empty() || arg[0] != '-')
            args.Positional.push_back(arg);
        else if (arg == "--")
            bOptions = false;
        else if (arg == "-h" || arg == "--help")
            args.bHelp = true;
        else if (bHasOutput && (arg == "-o" || arg == "--output"))
        {
            if (i + 1 >= argc)
                throw TUsageError("option '" + arg + "' needs an argument");
            args.Output = argv[++i];
        }
        else if (bHasOutput && arg.rfind("--output=", 0) == 0)
            args.Output = arg.substr(9);
        else if (bHasOutput && arg.rfind("-o", 0) == 0 && arg.size() > 2)
            args.Output = arg.substr(2);
        else
            throw TUsageError("unknown option '" + arg + "'");
    }
    if (args.Output && args.Output->empty())
        throw TUsageError("the output name is empty");
    return args;
}

void RequireOne(const TArguments& Args, const char* szWhat)
{
    if (Args.Positional.empty())
        throw TUsageError(std::string("missing ") + szWhat);
    if (Args.Positional.size() > 1)
        throw TUsageError("unexpected argument '" + Args.Positional[1] + "'");
}

int RunCommand(const std::string& Command, int argc, char** argv)
{
    if (Command == "build")
    {
        const TArguments args = ParseArguments(argc, argv, 2, true);
        if (args.bHelp)
            return std::cout << BUILDHELP, EXIT_OK;
        RequireOne(args, "SOURCE");
        if (!args.Output)
            throw TUsageError("missing -o OUT.db");
        TBankSource::Build(args.Positional[0], *args.Output);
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
        TBankDumper::Dump(args.Positional[0], *args.Output, std::cerr);
        return EXIT_OK;
    }
    if (Command == "check")
    {
        const TArguments args = ParseArguments(argc, argv, 2, false);
        if (args.bHelp)
            return std::cout << CHECKHELP, EXIT_OK;
        RequireOne(args, "IN.db");
        const int nResult = TBankChecker::Check(args.Positional[0], std::cout, std::cerr);
        std::cout.flush();
        return nResult;
    }
    throw TUsageError("unknown command '" + Command + "'");
}

} // namespace

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "-h" || command == "--help")
        return std::cout << MAINHELP, EXIT_OK;
    if (command == "--version")
        return std::cout << "brivo-dbtool " BRIVO_VERSION "\n", EXIT_OK;
    try
    {
        if (command.empty())
            throw TUsageError("missing command");
        return RunCommand(command, argc, argv);
    }
    catch (const TUsageError& e)
    {
        const bool bKnown = command == "build" || command == "dump" || command == "check";
        const std::string prefix = "brivo-dbtool" + (bKnown ? " " + command : std::string());
        std::cerr << prefix << ": " << e.Text() << "\nTry '" << prefix << " --help'.\n";
        return EXIT_USAGE;
    }
    catch (const Exception& e)
    {
        std::cerr << "brivo-dbtool " << command << ": " << e.Message() << "\n";
        return EXIT_ERROR;
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "brivo-dbtool " << command << ": out of memory\n";
        return EXIT_ERROR;
    }
    catch (const std::exception& e)
    {
        // Out of memory or a file system error that we did not foresee: still a message, not a crash.
        std::cerr << "brivo-dbtool " << command << ": " << e.what() << "\n";
        return EXIT_ERROR;
    }
}
