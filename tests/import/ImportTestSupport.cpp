// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportTestSupport.h"

#include "platform/core/Exceptions.h"

#include <fstream>
#include <sstream>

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
