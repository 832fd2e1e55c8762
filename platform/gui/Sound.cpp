// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Sound.h"

#include "SdlAudio.h"

#include <SDL.h>

#include <memory>

namespace
{

constexpr int MAXSAMPLERATE = 384000;
constexpr Uint16 DEVICEFRAMES = 2048; // about 46 ms at 44.1 kHz: stopping is prompt enough

struct TWaveFree
{
    void operator()(Uint8* pBuffer) const { SDL_FreeWAV(pBuffer); }
};

struct TRWClose
{
    void operator()(SDL_RWops* pStream) const { SDL_RWclose(pStream); }
};

// A wave as SDL loaded it: the format to open the device with, and the samples.
struct TLoadedWave
{
    SDL_AudioSpec Format{};
    std::vector<unsigned char> Samples;
};

std::optional<TLoadedWave> LoadWave(const void* pData, std::size_t nSize)
{
    if (pData == nullptr || nSize == 0 || nSize > static_cast<std::size_t>(SDL_MAX_SINT32))
        return std::nullopt;
    // A file cut short or with a partial frame is damaged, not something to play in part; and
    // the RIFF header's size bounds the file, whatever follows it in memory.
    SDL_SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "verystrict", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_WAVE_RIFF_CHUNK_SIZE, "force", SDL_HINT_OVERRIDE);
    const std::unique_ptr<SDL_RWops, TRWClose> pStream(SDL_RWFromConstMem(pData, static_cast<int>(nSize)));
    if (!pStream)
        return std::nullopt;
    TLoadedWave Wave;
    Uint8* pBuffer = nullptr;
    Uint32 nLength = 0;
    if (SDL_LoadWAV_RW(pStream.get(), 0, &Wave.Format, &pBuffer, &nLength) == nullptr)
        return std::nullopt;
    const std::unique_ptr<Uint8, TWaveFree> pSamples(pBuffer);
    // SDL takes the format as the file states it; a rate beyond any real one would overflow SDL's
    // own conversion arithmetic, and samples that end inside a frame mean a damaged header.
    const std::size_t nFrameBytes = std::size_t{Wave.Format.channels} * SDL_AUDIO_BITSIZE(Wave.Format.format) / 8;
    if (Wave.Format.freq < 1 || Wave.Format.freq > MAXSAMPLERATE || nFrameBytes == 0 || nLength % nFrameBytes != 0)
        return std::nullopt;
    Wave.Samples.assign(pBuffer, pBuffer + nLength);
    return Wave;
}

// SDL's audio, opened on first use and closed when the program ends. The device takes its
// samples from SDL's own queue, so nothing here runs on the audio thread.
class TAudio
{
public:
    TAudio() = default;
    TAudio(const TAudio&) = delete;
    TAudio& operator=(const TAudio&) = delete;

    ~TAudio()
    {
        if (m_nDevice != 0)
            SDL_CloseAudioDevice(m_nDevice);
        if (m_Init == TInit::Ok)
            QuitSdlAudio();
    }

    bool Play(const void* pWave, const TLoadedWave& Wave)
    {
        if (!OpenDevice(Wave.Format))
            return false;
        SDL_PauseAudioDevice(m_nDevice, 1);
        SDL_ClearQueuedAudio(m_nDevice);
        if (!Wave.Samples.empty() &&
            SDL_QueueAudio(m_nDevice, Wave.Samples.data(), static_cast<Uint32>(Wave.Samples.size())) != 0)
            return false;
        m_pWave = pWave;
        SDL_PauseAudioDevice(m_nDevice, 0);
        return true;
    }

    void Stop()
    {
        m_pWave = nullptr;
        if (m_nDevice == 0)
            return;
        SDL_PauseAudioDevice(m_nDevice, 1);
        SDL_ClearQueuedAudio(m_nDevice);
    }

    const void* Playing() const
    {
        if (m_nDevice == 0 || SDL_GetQueuedAudioSize(m_nDevice) == 0)
            return nullptr;
        return m_pWave;
    }

private:
    enum class TInit
    {
        NotYet,
        Ok,
        Failed
    };

    // Initialises SDL's audio once; a machine without a usable driver is not asked again.
    bool Init()
    {
        if (m_Init == TInit::NotYet)
            m_Init = InitSdlAudio() ? TInit::Ok : TInit::Failed;
        return m_Init == TInit::Ok;
    }

    // Keeps a device open in the wave's own format, reopening it only when the format changes;
    // SDL converts to whatever the hardware wants.
    bool OpenDevice(const SDL_AudioSpec& Format)
    {
        if (!Init())
            return false;
        if (m_nDevice != 0 && m_Format.freq == Format.freq && m_Format.format == Format.format &&
            m_Format.channels == Format.channels)
            return true;
        if (m_nDevice != 0)
        {
            SDL_CloseAudioDevice(m_nDevice);
            m_nDevice = 0;
            m_pWave = nullptr;
        }
        SDL_AudioSpec Want{};
        Want.freq = Format.freq;
        Want.format = Format.format;
        Want.channels = Format.channels;
        Want.samples = DEVICEFRAMES;
        m_nDevice = SDL_OpenAudioDevice(nullptr, 0, &Want, nullptr, 0);
        if (m_nDevice == 0)
            return false;
        m_Format = Want;
        return true;
    }

    TInit m_Init = TInit::NotYet;
    SDL_AudioDeviceID m_nDevice = 0;
    SDL_AudioSpec m_Format{};      // what the device was opened with; SDL converts from it
    const void* m_pWave = nullptr; // the caller's wave file, for PlayingSound
};

TAudio& Audio()
{
    static TAudio s_Audio;
    return s_Audio;
}

} // namespace

std::optional<TWaveInfo> ParseWave(const void* pData, std::size_t nSize)
{
    std::optional<TLoadedWave> Wave = LoadWave(pData, nSize);
    if (!Wave)
        return std::nullopt;
    TWaveInfo Info;
    Info.nChannels = Wave->Format.channels;
    Info.nSamplesPerSec = Wave->Format.freq;
    Info.nBitsPerSample = SDL_AUDIO_BITSIZE(Wave->Format.format);
    Info.Samples = std::move(Wave->Samples);
    return Info;
}

bool PlaySoundMemory(const void* pData, std::size_t nSize)
{
    const std::optional<TLoadedWave> Wave = LoadWave(pData, nSize);
    // The caller no longer wants the old sound, even if the new one cannot be played.
    if (!Wave || !Audio().Play(pData, *Wave))
    {
        StopSound();
        return false;
    }
    return true;
}

void StopSound()
{
    Audio().Stop();
}

bool IsSoundPlaying()
{
    return Audio().Playing() != nullptr;
}

const void* PlayingSound()
{
    return Audio().Playing();
}
