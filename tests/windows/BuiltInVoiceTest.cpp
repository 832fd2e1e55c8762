// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows program's own voice looks for its data beside the program: a copy without the folder,
// or with a damaged one, reads nothing and says why, and the program goes on.
#include "platform/gui/BuiltInSpeech.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <windows.h>

namespace
{

// Puts missing, empty or damaged voice data beside the running test program and checks that the
// speech engine refuses to speak and gives the reason. Each case rebuilds the folder from nothing,
// then makes a new engine, so neither files nor engine state carry over from the case before.
std::filesystem::path DataFolder()
{
    wchar_t szName[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szName, MAX_PATH);
    return std::filesystem::path(szName).parent_path() / L"espeak-ng-data";
}

void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes)
{
    // Names such as "lang/roa/it" need their parent folders first. The temporary stream closes at
    // the end of its statement, so the bytes are written out before an engine looks for them.
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Bytes;
}

class BuiltInVoice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SDL's dummy driver lets the test run without a sound device; it must be set before an
        // engine could open audio.
        qputenv("SDL_AUDIODRIVER", "dummy");
        // Clears what an interrupted run may have left. Whatever is in this folder beside the test
        // program is deleted, both here and in TearDown.
        std::filesystem::remove_all(DataFolder());
    }
    void TearDown() override { std::filesystem::remove_all(DataFolder()); }
};

} // namespace

TEST_F(BuiltInVoice, WithoutItsDataFolderOrWithADamagedOneReadsNothingAndSaysWhy)
{
    const std::filesystem::path folder = DataFolder();
    struct TCase
    {
        const char* szName;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*Make)(const std::filesystem::path&);
    };
    const TCase cases[] = {
        {"no folder", [](const std::filesystem::path&) {}},
        {"an empty folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); }},
        {"the phoneme data empty",
         [](const std::filesystem::path& f)
         {
             for (const char* szFile : {"phontab", "phonindex", "intonations", "it_dict", "lang/roa/it"})
                 WriteBytes(f / szFile, "x");
             WriteBytes(f / "phondata", "");
         }},
        {"the phoneme data of another version",
         [](const std::filesystem::path& f)
         {
             for (const char* szFile : {"phontab", "phonindex", "intonations", "it_dict", "lang/roa/it"})
                 WriteBytes(f / szFile, std::string(64, '\x01'));
             WriteBytes(f / "phondata", std::string(64, '\x7f'));
         }},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        std::filesystem::remove_all(folder);
        c.Make(folder);
        const std::unique_ptr<TSpeechEngine> pVoice = MakeBuiltInSpeech();
        // The second try checks that a failed start is not remembered as a working one: it must
        // fail again with the same message.
        for (int nTry = 0; nTry < 2; ++nTry)
        {
            EXPECT_FALSE(pVoice->Speak(QStringLiteral("Il semaforo è rosso.")));
            EXPECT_FALSE(pVoice->IsSpeaking());
            EXPECT_EQ(pVoice->Unavailable(), MissingVoiceData(true));
        }
        // Stop is called with nothing playing, and the loop must still go on to the next case.
        pVoice->Stop();
    }
}
