// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TTempFile.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

TTempFile::TTempFile(const char* Suffix)
{
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        auto candidate = dir / ("brivo-bench-" + std::to_string(rd()) + Suffix);
        // "x" fails when the name exists, so another file is never taken over.
        if (std::FILE* f = std::fopen(candidate.c_str(), "wbx"))
        {
            std::fclose(f);
            m_Path = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary file in " + dir.string());
}

TTempFile::~TTempFile()
{
    Remove();
}

void TTempFile::Remove()
{
    if (m_Path.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(m_Path, ec);
    m_Path.clear();
}
