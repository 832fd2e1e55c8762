// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportTestSupport.h"

#include <QGuiApplication>

#include "platform/core/Exceptions.h"

#include <fstream>
#include <sstream>

// Gives whole-import tests their plumbing: files and import failures become plain strings to
// compare, and SVG figures get a source and a Qt application to draw in. ErrorOf turns only an
// Exception into text, so any other type thrown passes through to the test. NeedGuiApplication has
// to run before SVG text is drawn.
std::string ReadBytes(const std::filesystem::path& Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary) << Bytes;
}

std::string ErrorOf(const TImportOptions& Options)
{
    try
    {
        TQuestionImport::Run(Options);
    }
    catch (const Exception& e)
    {
        return e.Message();
    }
    return "(no error)";
}

void NeedGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to the argument count and uses the array for its whole
    // life, so all three are static like the application itself.
    static int nArgs = 1;
    static char szName[] = "import_tests";
    static char* args[] = {szName, nullptr};
    static QGuiApplication application(nArgs, args);
}

std::string DrawnSvg(int nWidth, int nHeight, const std::string& Extra)
{
    // The half is an integer division: a width of 101 gives 50, so the rectangle covers x from 50
    // to 100.
    const std::string w = std::to_string(nWidth), h = std::to_string(nHeight), half = std::to_string(nWidth / 2);
    return "<?xml version=\"1.0\"?>\n<!-- disegnato per le prove -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\"><defs><rect id=\"r\" width=\"" + half +
           "\" height=\"" + h + "\" fill=\"rgb(200,20,20)\"/></defs>" + "<use xlink:href=\"#r\" x=\"" + half +
           "\"/><text x=\"" + half + "\" y=\"20\" font-size=\"4\">ALT</text>" + Extra + "</svg>";
}
