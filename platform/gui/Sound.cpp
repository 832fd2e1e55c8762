#include "Sound.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

uint16_t ReadU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint32_t MAXSAMPLERATE = 384000; // keeps SDL's rate arithmetic in int range
constexpr Uint16 DEVICEFRAMES = 2048;      // about 46 ms at 44.1 kHz: stopping is prompt enough

// What the audio callback reads. Changed only with the device locked, since SDL calls the
// callback on its own thread with that same lock held.
struct TPlayback
{
    const void* pWave = nullptr;          // the caller's wave file, for PlayingSound
    const unsigned char* pNext = nullptr; // next sample byte to hand to SDL
    std::size_t nLeft = 0;                // sample bytes still to play
    Uint8 nSilence = 0;
};

// SDL's audio, opened on first use and closed when the program ends.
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
        {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
                SDL_Quit();
        }
    }

    bool Play(const void* pWave, const TWaveInfo& Info)
    {
        if (!OpenDevice(Info))
            return false;
        SDL_LockAudioDevice(m_nDevice);
        m_Playback.pWave = pWave;
        m_Playback.pNext = Info.pSamples;
        m_Playback.nLeft = Info.nSampleBytes;
        SDL_UnlockAudioDevice(m_nDevice);
        SDL_PauseAudioDevice(m_nDevice, 0);
        return true;
    }

    void Stop()
    {
        if (m_nDevice == 0)
            return;
        SDL_LockAudioDevice(m_nDevice);
        m_Playback.pWave = nullptr;
        m_Playback.pNext = nullptr;
        m_Playback.nLeft = 0;
        SDL_UnlockAudioDevice(m_nDevice);
        SDL_PauseAudioDevice(m_nDevice, 1);
    }

    const void* Playing()
    {
        if (m_nDevice == 0)
            return nullptr;
        SDL_LockAudioDevice(m_nDevice);
        const void* pWave = m_Playback.nLeft > 0 ? m_Playback.pWave : nullptr;
        SDL_UnlockAudioDevice(m_nDevice);
        return pWave;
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
        {
            // The application handles its own signals; SDL must not install handlers.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brivola");
            m_Init = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? TInit::Ok : TInit::Failed;
        }
        return m_Init == TInit::Ok;
    }

    // Keeps a device open in the wave's own format, reopening it only when the format changes;
    // SDL converts to whatever the hardware wants.
    bool OpenDevice(const TWaveInfo& Info)
    {
        if (!Init())
            return false;
        const SDL_AudioFormat nFormat = Info.nBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        if (m_nDevice != 0 && m_Spec.freq == Info.nSamplesPerSec && m_Spec.format == nFormat &&
            m_Spec.channels == Info.nChannels)
            return true;
        if (m_nDevice != 0)
        {
            SDL_CloseAudioDevice(m_nDevice); // waits for the callback to finish
            m_nDevice = 0;
        }
        m_Playback = TPlayback{};

        SDL_AudioSpec Want{};
        Want.freq = Info.nSamplesPerSec;
        Want.format = nFormat;
        Want.channels = static_cast<Uint8>(Info.nChannels);
        Want.samples = DEVICEFRAMES;
        Want.callback = &TAudio::Callback;
        Want.userdata = &m_Playback;
        SDL_AudioSpec Have{};
        m_nDevice = SDL_OpenAudioDevice(nullptr, 0, &Want, &Have, 0);
        if (m_nDevice == 0)
            return false;
        m_Spec = Have;
        m_Playback.nSilence = Have.silence;
        return true;
    }

    // SDL's audio thread, with the device locked: hands over the next samples, silence after the end.
    static void SDLCALL Callback(void* pUser, Uint8* pStream, int nLen)
    {
        TPlayback& Playback = *static_cast<TPlayback*>(pUser);
        const std::size_t nWanted = static_cast<std::size_t>(std::max(nLen, 0));
        const std::size_t nCopy = std::min(nWanted, Playback.nLeft);
        if (nCopy > 0)
        {
            std::memcpy(pStream, Playback.pNext, nCopy);
            Playback.pNext += nCopy;
            Playback.nLeft -= nCopy;
        }
        std::memset(pStream + nCopy, Playback.nSilence, nWanted - nCopy);
    }

    TInit m_Init = TInit::NotYet;
    SDL_AudioDeviceID m_nDevice = 0;
    SDL_AudioSpec m_Spec{};
    TPlayback m_Playback;
};

TAudio& Audio()
{
    static TAudio s_Audio;
    return s_Audio;
}

} // namespace

std::optional<TWaveInfo> ParseWave(const void* pData, std::size_t nSize)
{
    if (pData == nullptr || nSize < 12)
        return std::nullopt;
    const auto* p = static_cast<const unsigned char*>(pData);
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // The RIFF size may leave bytes at the end of the buffer that are not part of the file.
    const std::size_t nEnd = std::min<std::size_t>(nSize, std::size_t{ReadU32(p + 4)} + 8);

    std::optional<TWaveInfo> Format;
    const unsigned char* pSamples = nullptr;
    std::size_t nDataBytes = 0;
    int nBlockAlign = 0;
    std::size_t nPos = 12;
    while (nEnd >= nPos && nEnd - nPos >= 8 && !(Format && pSamples))
    {
        const unsigned char* pChunk = p + nPos;
        const std::size_t nBody = nPos + 8;
        const std::size_t nChunk = ReadU32(pChunk + 4);
        if (nChunk > nEnd - nBody)
            return std::nullopt; // a chunk that claims more than the file holds: damaged
        if (std::memcmp(pChunk, "fmt ", 4) == 0 && !Format)
        {
            if (nChunk < 16)
                return std::nullopt;
            const unsigned char* f = p + nBody;
            const uint16_t nTag = ReadU16(f);
            const uint16_t nChannels = ReadU16(f + 2);
            const uint32_t nRate = ReadU32(f + 4);
            nBlockAlign = ReadU16(f + 12);
            const uint16_t nBits = ReadU16(f + 14);
            if (nTag != WAVE_FORMAT_PCM || nChannels < 1 || nChannels > 2 || (nBits != 8 && nBits != 16) || nRate < 1 ||
                nRate > MAXSAMPLERATE || nBlockAlign != nChannels * nBits / 8)
                return std::nullopt;
            Format = TWaveInfo{};
            Format->nChannels = nChannels;
            Format->nSamplesPerSec = static_cast<int>(nRate);
            Format->nBitsPerSample = nBits;
        }
        else if (std::memcmp(pChunk, "data", 4) == 0 && !pSamples)
        {
            pSamples = p + nBody;
            nDataBytes = nChunk;
        }
        // Chunks are padded to an even length; a missing pad byte at the very end is harmless.
        nPos = nBody + nChunk + (nChunk & 1);
    }
    if (!Format || !pSamples)
        return std::nullopt;
    Format->pSamples = pSamples;
    Format->nSampleBytes = nDataBytes - nDataBytes % static_cast<std::size_t>(nBlockAlign);
    return Format;
}

bool PlaySoundMemory(const void* pData, std::size_t nSize)
{
    const std::optional<TWaveInfo> Info = ParseWave(pData, nSize);
    if (!Info)
    {
        // The caller no longer wants the old sound, even if the new one cannot be played.
        StopSound();
        return false;
    }
    if (!Audio().Play(pData, *Info))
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
