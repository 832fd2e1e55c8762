// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as brivo-dbtool's bank.json: Read returns an image or raises Exception with a message,
// never crashes. The folder holds the sample pictures, so names in the input can reach real JPEGs.
#include "platform/core/Exceptions.h"
#include "tools/dbtool/TBankSource.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

std::filesystem::path MakeFolder()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brivo-fuzz-source-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::error_code ec;
    std::filesystem::create_directory_symlink(BRIVO_SAMPLE_PICTURES, folder / "pictures", ec);
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const std::filesystem::path folder = MakeFolder();
    const std::filesystem::path json = folder / "bank.json";
    if (FILE* f = std::fopen(json.c_str(), "wb"))
    {
        std::fwrite(pData, 1, nSize, f);
        std::fclose(f);
    }
    try
    {
        const TBankImage image = TBankSource::Read(json);
        if (!image.pHeader)
            std::abort();
    }
    catch (const Exception& e)
    {
        if (e.Message().empty())
            std::abort();
    }
    return 0;
}
