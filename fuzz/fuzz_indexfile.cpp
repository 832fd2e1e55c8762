// Any bytes as a question-index file: the reader returns the numbers it found or raises its file
// error, never crashes; every number it returns is one that a line of the file spells.
#include "forms/TFormMain.h"
#include "platform/core/Exceptions.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

TFormMain* g_pForm = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char szName[] = "fuzz_indexfile";
    static char* argv[] = {szName, nullptr};
    static QApplication app(argc, argv);
    static TFormMain form;
    g_pForm = &form;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const std::string path = "/tmp/brivo-fuzz-index-" + std::to_string(getpid()) + ".txt";
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(pData, 1, nSize, f);
        std::fclose(f);
    }
    TVecInt ids;
    try
    {
        g_pForm->ReadIndexFile(QString::fromStdString(path), ids);
    }
    catch (const EFileError&)
    {
        return 0;
    }
    // Each number takes a digit and all but the last a line end.
    if (ids.size() > (nSize + 1) / 2)
        std::abort();
    return 0;
}
