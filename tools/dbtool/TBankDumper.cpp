// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TBankDumper.h"

#include "TBankSource2.h"

#include "TDumpFolder.h"
#include "bank/TBankFile2.h"
#include "bank/TDbFileReader.h"
#include "import/JsonText.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"
#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace
{

bool Decodes(const uint8_t* pData, std::size_t nSize)
{
    try
    {
        DecodeJpeg(pData, nSize);
        return true;
    }
    catch (const EInvalidGraphic&)
    {
        return false;
    }
}

std::string PictureName(int32_t nId, int64_t nIndex, const char* szExtension, std::set<std::string>& Used)
{
    std::string number = std::to_string(nId < 0 ? -static_cast<int64_t>(nId) : nId);
    if (number.size() < 4)
        number.insert(0, 4 - number.size(), '0');
    std::string name = "pictures/q" + std::string(nId < 0 ? "-" : "") + number;
    // A repeated id would overwrite the first picture: the position tells them apart.
    if (Used.count(name))
    {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "-" + std::string.
        name += '-';
        name += std::to_string(nIndex);
    }
    Used.insert(name);
    return name + szExtension;
}

// Writes Folder/Name, naming the file as the user will find it, Target/Name, in a failure.
void WriteInto(const std::filesystem::path& Folder, const std::filesystem::path& Target, const std::string& Name,
               std::string_view Bytes)
{
    try
    {
        WriteFileAtomically(Folder / Name, Bytes);
    }
    catch (const EWriteError& e)
    {
        throw EWriteError(PathText(Target / Name), e.Reason(), e.Errno());
    }
}

std::string_view Bytes(const uint8_t* pData, std::size_t nSize)
{
    return {reinterpret_cast<const char*>(pData), nSize};
}

void CheckFolder(const std::filesystem::path& Folder)
{
    std::error_code ec;
    if (std::filesystem::exists(Folder, ec))
    {
        if (!std::filesystem::is_directory(Folder, ec))
            throw EFileError(PathText(Folder) + ": exists and is not a folder");
        // Pictures of an earlier dump would linger beside the new bank.json.
        if (!std::filesystem::is_empty(Folder, ec) || ec)
            throw EFileError(PathText(Folder) + ": folder is not empty");
    }
}

} // namespace

void TBankDumper::Dump(const std::filesystem::path& FileName, const std::filesystem::path& Target, std::ostream& Notes)
{
    TDbFileReader reader(FileName);
    if (TBankFile2::HasMagic(std::string_view(reinterpret_cast<const char*>(&reader.Header()),
                                              static_cast<std::size_t>(reader.HeaderBytes()))))
    {
        // The second format, read whole as the bank reads it, and dumped with what only it keeps.
        const TFileBytes file = ReadRegularFile(FileName, uint64_t(1) << 31);
        if (file.Fault != TFileFault::None || file.bTooLarge)
            throw Exception(PathText(FileName) + ": cannot read the database");
        const std::unique_ptr<uint32_t[]> pWords = std::make_unique<uint32_t[]>(file.Bytes.size() / 4 + 1);
        std::memcpy(pWords.get(), file.Bytes.data(), file.Bytes.size());
        TBankFile2::TView view;
        try
        {
            view = TBankFile2::Read(std::string_view(reinterpret_cast<const char*>(pWords.get()), file.Bytes.size()));
        }
        catch (const TBankFile2::EBankFormatError& e)
        {
            throw Exception(PathText(FileName) + ": " + e.what());
        }
        CheckFolder(Target);
        TDumpFolder dump(Target);
        TBankSource2::Dump(view, dump.Path(), Target);
        dump.Commit();
        return;
    }
    if (!reader.SignatureAccepted())
        throw Exception(PathText(FileName) + ": not a question database (wrong signature)");
    CheckFolder(Target);
    TDumpFolder dump(Target);
    const std::filesystem::path& Folder = dump.Path();

    const TDBHeader& header = reader.Header();
    if (reader.HeaderBytes() < DBHEADERSIZE)
        Notes << "note: " << PathText(FileName) << ": the file ends inside its header (" << reader.HeaderBytes()
              << " of " << DBHEADERSIZE << " bytes); the missing bytes are dumped as zero\n";
    if (reader.TailBytes() > 0)
        Notes << "note: " << PathText(FileName) << ": " << reader.TailBytes()
              << " bytes of a partial record at the end are not kept\n";

    std::string json = "{\n    \"topics\": [";
    const int nTopics = reader.LoadedTopics();
    for (int k = 0; k < nTopics; ++k)
        json += std::string(k ? "," : "") + "\n        " + JsonQuote(DBFieldText(header.wszTopicNames[k]));
    json += nTopics ? "\n    ],\n" : "],\n";

    json += "    \"questions\": [";
    auto record = std::make_unique<TDBRecord>();
    std::set<std::string> usedNames;
    bool bPicturesFolder = false;
    const int64_t nRecords = reader.WholeRecords();
    for (int64_t i = 0; i < nRecords; ++i)
    {
        TDBRecord& r = *record;
        reader.ReadRecord(i, r);
        std::string raw;
        auto addRaw = [&raw](const std::string& Key, const std::string& Value)
        { raw += std::string(raw.empty() ? "" : ", ") + "\"" + Key + "\": " + Value; };

        json += std::string(i ? "," : "") + "\n        {\n";
        json += "            \"id\": " + std::to_string(r.nId) + ",\n";
        if (r.nTopicId >= 1 && r.nTopicId <= nTopics)
            json += "            \"topic\": " + std::to_string(r.nTopicId) + ",\n";
        else
            addRaw("nTopicId", std::to_string(r.nTopicId));
        json += "            \"question\": " + JsonQuote(DBFieldText(r.wszQuestion)) + ",\n";

        int nAnswers = DBANSWERS;
        while (nAnswers > 0 && r.wszAnswer[nAnswers - 1][0] == u'\0')
            --nAnswers;
        json += "            \"answers\": [";
        for (int a = 0; a < nAnswers; ++a)
            json += std::string(a ? "," : "") + "\n                " + JsonQuote(DBFieldText(r.wszAnswer[a]));
        json += nAnswers ? "\n            ]" : "]";

        // The plain list can say only "these answers, each one written, are correct".
        bool bPlainFlags = true;
        for (int a = 0; a < DBANSWERS; ++a)
            bPlainFlags = bPlainFlags && (r.bCorrect[a] == 0 || (r.bCorrect[a] == 1 && r.wszAnswer[a][0] != u'\0'));
        if (bPlainFlags)
        {
            std::string list;
            for (int a = 0; a < DBANSWERS; ++a)
                if (r.bCorrect[a])
                    list += std::string(list.empty() ? "" : ", ") + std::to_string(a + 1);
            json += ",\n            \"correct\": [" + list + "]";
        }
        else
        {
            std::string list;
            for (int a = 0; a < DBANSWERS; ++a)
                list += std::string(a ? ", " : "") + std::to_string(r.bCorrect[a]);
            addRaw("bCorrect", "[" + list + "]");
        }

        // Picture bytes count only with the flag set, and only the first nImageSize of them.
        const std::size_t nBytes =
            r.bHasImage ? static_cast<std::size_t>(std::clamp(r.nImageSize, 0, DBMAXIMAGESIZE)) : 0;
        const bool bDecodes = nBytes > 0 && Decodes(r.ImageData, nBytes);
        if (nBytes > 0 && !bPicturesFolder)
        {
            std::error_code ec;
            std::filesystem::create_directory(Folder / "pictures", ec);
            if (ec)
                throw EFileError(PathText(Target / "pictures") + ": " + ec.message());
            bPicturesFolder = true;
        }
        if (r.bHasImage == 1 && r.nImageSize >= 1 && r.nImageSize <= DBMAXIMAGESIZE && bDecodes)
        {
            const std::string name = PictureName(r.nId, i, ".jpg", usedNames);
            WriteInto(Folder, Target, name, Bytes(r.ImageData, nBytes));
            json += ",\n            \"picture\": " + JsonQuoteUtf8(name);
        }
        else
        {
            if (nBytes > 0)
            {
                const std::string name = PictureName(r.nId, i, bDecodes ? ".jpg" : ".bin", usedNames);
                WriteInto(Folder, Target, name, Bytes(r.ImageData, nBytes));
                addRaw("imageFile", JsonQuoteUtf8(name));
            }
            if (r.bHasImage != 0)
                addRaw("bHasImage", std::to_string(r.bHasImage));
            if (r.bHasImage != 0 || r.nImageSize != 0)
                addRaw("nImageSize", std::to_string(r.nImageSize));
        }
        if (!raw.empty())
            json += ",\n            \"raw\": {" + raw + "}";
        json += "\n        }";
    }
    json += nRecords ? "\n    ]" : "]";

    std::string raw;
    if (!reader.SignatureExact())
        raw += "\n        \"signature\": " + JsonQuote(DBFieldText(header.wszSignature, DBSIGNATURELENGTH));
    if (header.nRecords != nRecords)
        raw += std::string(raw.empty() ? "" : ",") + "\n        \"nRecords\": " + std::to_string(header.nRecords);
    if (header.nTopics != nTopics)
        raw += std::string(raw.empty() ? "" : ",") + "\n        \"nTopics\": " + std::to_string(header.nTopics);
    if (!raw.empty())
        json += ",\n    \"raw\": {" + raw + "\n    }";
    json += "\n}\n";

    WriteInto(Folder, Target, "bank.json", json);
    dump.Commit();
}
