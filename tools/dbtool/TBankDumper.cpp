// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TBankDumper.h"

#include "TDumpFolder.h"
#include "bank/TBankFile2.h"
#include "bank/TDbFileReader.h"
#include "bank/TRecordKey.h"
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
#include <set>
#include <string>

namespace
{

// Tells by a trial decoding whether the bytes are a picture. Only EInvalidGraphic means no;
// another exception goes on to the caller.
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

// Names a picture after its question, with the id padded to four digits: 7 gives pictures/q0007
// and -12 gives pictures/q-0012. Used carries the names already given in this dump, so one set
// must serve the whole loop.
std::string PictureName(int32_t nId, int64_t nIndex, const char* szExtension, std::set<std::string>& Used)
{
    // Widened before the sign is turned, because the lowest int32_t, -2147483648, has no positive
    // counterpart in 32 bits.
    std::string number = std::to_string(nId < 0 ? -static_cast<int64_t>(nId) : nId);
    if (number.size() < 4)
        number.insert(0, 4 - number.size(), '0');
    std::string name = "pictures/q" + std::string(nId < 0 ? "-" : "") + number;
    // A repeated id would overwrite the first picture: the position tells them apart.
    if (Used.count(name))
    {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "-" + std::string.
        name += '-';
        // A second question with id 7, at index 5, gets q0007-5.
        name += std::to_string(nIndex);
    }
    // Kept without the extension, so a .jpg and a .bin of the same id get different names too.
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

// Lets through a folder that does not exist or is empty. A file of that name, a folder with
// something in it and one that cannot be listed are refused.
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

// A bank of the second format as a source that builds it again: the chapters with their groups, each
// figure once under pictures/, every statement's own fields.
void DumpFormat2(const std::filesystem::path& FileName, const std::filesystem::path& Target)
{
    // The limit is 2 GiB, as the whole bank is held in memory. The shift is done in 64 bits
    // because 1 << 31 does not fit an int.
    TFileBytes file = ReadRegularFile(FileName, uint64_t(1) << 31);
    if (file.Fault != TFileFault::None || file.bTooLarge)
        throw EFileError(PathText(FileName) + ": cannot read: " +
                         (file.bTooLarge ? std::string("file too large") : SystemErrorText(file.nErrno)));
    const std::string bytes = std::move(file.Bytes);
    // Parsed before the target is looked at, so a damaged bank throws before a folder is made.
    const TBankFile2::TView view = TBankFile2::Read(bytes);
    CheckFolder(Target);
    // Files are written under dump.Path() and Target serves only for messages. A failure before
    // the Commit at the end leaves the dump uncommitted.
    TDumpFolder dump(Target);
    const std::filesystem::path& Folder = dump.Path();
    std::string json = "{\n    \"topics\": [";
    for (std::size_t k = 0; k < view.Chapters.size(); ++k)
    {
        const TBankFile2::TView::TChapter& chapter = view.Chapters[k];
        json += std::string(k ? "," : "") + "\n        ";
        // A chapter without groups is written as its bare name, the same form the first format
        // uses; only one with groups needs an object.
        if (chapter.Groups.empty())
            json += JsonQuote(chapter.Name);
        else
        {
            json += "{\"name\": " + JsonQuote(chapter.Name) + ", \"groups\": [";
            for (std::size_t g = 0; g < chapter.Groups.size(); ++g)
                json += std::string(g ? ", " : "") + JsonQuote(chapter.Groups[g]);
            json += "]}";
        }
    }
    json += view.Chapters.empty() ? "],\n" : "\n    ],\n";
    if (!view.Credit.empty())
        json += "    \"credit\": " + JsonQuote(view.Credit) + ",\n";
    json += "    \"questions\": [";
    // One mark for each figure. The first question that shows a figure writes its file and later
    // ones only name it, so a figure that no question shows is not written.
    std::vector<bool> bWritten(view.Figures.size(), false);
    for (std::size_t i = 0; i < view.Questions.size(); ++i)
    {
        const TQuestion& q = view.Questions[i];
        json += std::string(i ? "," : "") + "\n        {\n";
        json += "            \"id\": " + std::to_string(q.nId) + ",\n";
        json += "            \"topic\": " + std::to_string(q.nTopicId) + ",\n";
        if (q.nGroupId != 0)
            json += "            \"group\": " + std::to_string(q.nGroupId) + ",\n";
        json += "            \"question\": " + JsonQuote(q.Question) + ",\n";
        // Only the empty answers at the end are dropped. With texts in 1 and 3 the list is written
        // as three entries, the middle one empty, so that the numbers in "correct" still point at
        // the right answers.
        int nAnswers = DBANSWERS;
        while (nAnswers > 0 && q.Answers[static_cast<std::size_t>(nAnswers - 1)].empty())
            --nAnswers;
        json += "            \"answers\": [";
        for (int a = 0; a < nAnswers; ++a)
            json +=
                std::string(a ? "," : "") + "\n                " + JsonQuote(q.Answers[static_cast<std::size_t>(a)]);
        json += nAnswers ? "\n            ]" : "]";
        // Flags become answer numbers counted from 1: 1, 0, 1, 0, 0 is written as [1, 3].
        std::string list;
        for (int a = 0; a < DBANSWERS; ++a)
            if (q.bCorrect[static_cast<std::size_t>(a)])
                list += std::string(list.empty() ? "" : ", ") + std::to_string(a + 1);
        json += ",\n            \"correct\": [" + list + "]";
        if (q.nFigure >= 0)
        {
            // Figures count from 0 in the bank and from 1 in the file names, so figure 0 is
            // figura-1.jpg.
            const std::string name = "pictures/figura-" + std::to_string(q.nFigure + 1) + ".jpg";
            if (!bWritten[static_cast<std::size_t>(q.nFigure)])
            {
                if (!std::filesystem::exists(Folder / "pictures"))
                    std::filesystem::create_directory(Folder / "pictures");
                WriteInto(Folder, Target, name, q.Picture);
                bWritten[static_cast<std::size_t>(q.nFigure)] = true;
            }
            json += ",\n            \"picture\": " + JsonQuoteUtf8(name);
        }
        if (!q.OfficialNumber.empty())
            json += ",\n            \"official\": " + JsonQuote(q.OfficialNumber);
        if (!q.Explanation.empty())
            json += ",\n            \"explanation\": " + JsonQuote(q.Explanation);
        // Either the language or the question is enough for a translation to be written, and then
        // both keys appear, even if one is empty.
        if (!q.Translation.Language.empty() || !q.Translation.Question.empty())
        {
            json += ",\n            \"translation\": {\"language\": " + JsonQuote(q.Translation.Language) +
                    ", \"question\": " + JsonQuote(q.Translation.Question);
            if (!q.Translation.Explanation.empty())
                json += ", \"explanation\": " + JsonQuote(q.Translation.Explanation);
            json += "}";
        }
        if (q.Identity != TRecordKey::TFingerprint{})
            json += ",\n            \"identity\": \"" + TRecordKey::Hex(q.Identity) + "\"";
        json += "\n        }";
    }
    json += view.Questions.empty() ? "]" : "\n    ]";
    json += "\n}\n";
    // Written after the pictures it names, and as the last file before the commit.
    WriteInto(Folder, Target, "bank.json", json);
    dump.Commit();
}

} // namespace

// Chooses the format by the magic, as the checker does. The rest of the method dumps the first
// format in two layers: plain keys for what is regular, and "raw" keys for values the plain ones
// cannot express, so that oddities are kept and not smoothed away.
void TBankDumper::Dump(const std::filesystem::path& FileName, const std::filesystem::path& Target, std::ostream& Notes)
{
    TDbFileReader reader(FileName);
    if (TBankFile2::HasMagic(std::string_view(reinterpret_cast<const char*>(&reader.Header()), reader.HeaderBytes())))
    {
        try
        {
            DumpFormat2(FileName, Target);
        }
        catch (const TBankFile2::EBankFormatError& e)
        {
            // The format error is given the file's name here and becomes a plain Exception.
            throw Exception(PathText(FileName) + ": " + e.what());
        }
        return;
    }
    if (!reader.SignatureAccepted())
        throw Exception(PathText(FileName) + ": not a question database (wrong signature)");
    // Comes after the signature test, so a file that is no database is reported as such whatever
    // the state of the target.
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
    // One buffer serves each record in turn, so what is needed of a record must be in json or on
    // disk before the next one is read.
    auto record = std::make_unique<TDBRecord>();
    std::set<std::string> usedNames;
    bool bPicturesFolder = false;
    // Counts the records that are in the file, not those the header claims. Records beyond the
    // header's count are dumped as well, and the claim itself is kept under "raw" at the end.
    const int64_t nRecords = reader.WholeRecords();
    for (int64_t i = 0; i < nRecords; ++i)
    {
        TDBRecord& r = *record;
        reader.ReadRecord(i, r);
        std::string raw;
        // Value must be finished JSON, since only the key is quoted here; texts go through
        // JsonQuoteUtf8 first.
        auto addRaw = [&raw](const std::string& Key, const std::string& Value)
        { raw += std::string(raw.empty() ? "" : ", ") + "\"" + Key + "\": " + Value; };

        json += std::string(i ? "," : "") + "\n        {\n";
        json += "            \"id\": " + std::to_string(r.nId) + ",\n";
        // A topic number that points at no listed topic would be wrong as "topic", so it goes
        // under "raw" unchanged.
        if (r.nTopicId >= 1 && r.nTopicId <= nTopics)
            json += "            \"topic\": " + std::to_string(r.nTopicId) + ",\n";
        else
            addRaw("nTopicId", std::to_string(r.nTopicId));
        json += "            \"question\": " + JsonQuote(DBFieldText(r.wszQuestion)) + ",\n";

        int nAnswers = DBANSWERS;
        // A zero as first character makes the answer empty, whatever follows it in the field.
        while (nAnswers > 0 && r.wszAnswer[nAnswers - 1][0] == u'\0')
            --nAnswers;
        json += "            \"answers\": [";
        for (int a = 0; a < nAnswers; ++a)
            json += std::string(a ? "," : "") + "\n                " + JsonQuote(DBFieldText(r.wszAnswer[a]));
        json += nAnswers ? "\n            ]" : "]";

        // The plain list can say only "these answers, each one written, are correct".
        bool bPlainFlags = true;
        // One odd flag sends them all to "raw". A 1 on a written answer 1 gives "correct": [1]; a
        // 2 there, or a 1 on an empty answer, gives "bCorrect" with every flag as it stands, such
        // as [2, 0, 0, 0, 0].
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
        // The folder is made at the first record with picture bytes, so a bank without pictures
        // gets none.
        if (nBytes > 0 && !bPicturesFolder)
        {
            std::error_code ec;
            std::filesystem::create_directory(Folder / "pictures", ec);
            if (ec)
                throw EFileError(PathText(Target / "pictures") + ": " + ec.message());
            bPicturesFolder = true;
        }
        // "picture" stands for flag 1, a size within range and bytes that decode. If one of these
        // fails, the "raw" keys below must say what was there. A good JPEG with flag 2 is still
        // saved as .jpg, but named by "imageFile" beside "bHasImage": 2.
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
                // Bytes that do not decode are kept as .bin. PictureName runs once for a record,
                // as each call uses up a name.
                const std::string name = PictureName(r.nId, i, bDecodes ? ".jpg" : ".bin", usedNames);
                WriteInto(Folder, Target, name, Bytes(r.ImageData, nBytes));
                addRaw("imageFile", JsonQuoteUtf8(name));
            }
            if (r.bHasImage != 0)
                addRaw("bHasImage", std::to_string(r.bHasImage));
            // With flag 0 and size 500 only the size is kept; with both at 0 the record simply has
            // no picture and nothing is written.
            if (r.bHasImage != 0 || r.nImageSize != 0)
                addRaw("nImageSize", std::to_string(r.nImageSize));
        }
        if (!raw.empty())
            json += ",\n            \"raw\": {" + raw + "}";
        json += "\n        }";
    }
    json += nRecords ? "\n    ]" : "]";

    // Header values are listed only where they differ from what the dump itself shows. A header
    // claiming 10 records over 7 present leaves "nRecords": 10; one that agrees leaves no entry.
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
    // Last of all, when the pictures and bank.json are complete.
    dump.Commit();
}
