// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EspeakSpeech.h"

#include "BuiltInSpeech.h"
#include "SdlAudio.h"

#include <SDL.h>
#include <espeak-ng/espeak_ng.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace
{

// Words per minute for slow, normal and fast; espeak-ng's own default is 175.
constexpr int WORDSPERMINUTE[] = {130, 175, 230};
// espeak-ng hands over samples in pieces of this many milliseconds: small pieces reach the device sooner.
constexpr int SYNTHPIECEMS = 20;
// About 23 ms at espeak-ng's 22050 Hz: what the device has taken still plays after Stop.
constexpr Uint16 DEVICEFRAMES = 512;

} // namespace

class TEspeakSpeech::TImpl
{
public:
    TImpl(TEspeakSpeech& Owner, std::string DataPath) : m_Owner(Owner), m_DataPath(std::move(DataPath)) {}

    ~TImpl()
    {
        {
            const std::lock_guard lock(m_Mutex);
            m_bQuit = true;
            ++m_nGeneration;
        }
        m_Wake.notify_all();
        if (m_Worker.joinable())
            m_Worker.join();
        // Closing waits for the device's callback to return, so nothing touches this object afterwards.
        if (m_nDevice != 0)
            SDL_CloseAudioDevice(m_nDevice);
        if (m_bSdl)
            QuitSdlAudio();
        if (m_Voice == TInit::Ok)
        {
            espeak_ng_Terminate();
            s_pActive = nullptr;
        }
    }

    TImpl(const TImpl&) = delete;
    TImpl& operator=(const TImpl&) = delete;

    bool OpenVoice()
    {
        if (m_Voice != TInit::NotYet)
            return m_Voice == TInit::Ok;
        m_Voice = TInit::Failed;
        espeak_ng_InitializePath(m_DataPath.empty() ? nullptr : m_DataPath.c_str());
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        if (status != ENS_OK)
        {
            // Its helper thread started all the same; a later engine would wait on it for ever.
            espeak_ng_Terminate();
            m_Unavailable = MissingVoiceData(!m_DataPath.empty());
            return false;
        }
        s_pActive = this;
        espeak_SetSynthCallback(&TImpl::SynthCallback);
        if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, SYNTHPIECEMS, nullptr) != ENS_OK ||
            espeak_ng_SetVoiceByName("it") != ENS_OK)
        {
            espeak_ng_Terminate();
            s_pActive = nullptr;
            m_Unavailable = QStringLiteral("Non posso leggere ad alta voce: manca la voce italiana di espeak-ng.");
            return false;
        }
        m_nSampleRate = espeak_ng_GetSampleRate();
        m_Voice = TInit::Ok;
        return true;
    }

    bool OpenDevice()
    {
        if (m_Device != TInit::NotYet)
            return m_Device == TInit::Ok;
        m_Device = TInit::Failed;
        m_Unavailable = QStringLiteral("Non posso leggere ad alta voce: non trovo un dispositivo audio.");
        m_bSdl = InitSdlAudio();
        if (!m_bSdl)
            return false;
        SDL_AudioSpec want{};
        want.freq = m_nSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = DEVICEFRAMES;
        want.callback = &TImpl::AudioCallback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The voice's own format: SDL converts to whatever the hardware wants.
        m_nDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_nDevice == 0)
            return false;
        m_nDeviceFrames = have.samples;
        m_Unavailable.clear();
        m_Device = TInit::Ok;
        // The device runs from now on, playing silence while nothing is read, so a text starts at once.
        SDL_PauseAudioDevice(m_nDevice, 0);
        m_Worker = std::thread([this] { Run(); });
        return true;
    }

    bool Speak(const QString& Text)
    {
        if (!OpenVoice() || !OpenDevice())
            return false;
        {
            const std::lock_guard lock(m_Mutex);
            ++m_nGeneration;
            m_Pending = Text.toUtf8().toStdString();
            m_Samples.clear();
            m_FirstSample.reset();
            m_bTextOpen = true;
        }
        m_Wake.notify_all();
        return true;
    }

    void Stop()
    {
        const std::lock_guard lock(m_Mutex);
        // The synthesis under way sees the new generation at its next piece and gives up.
        ++m_nGeneration;
        m_Pending.reset();
        m_Samples.clear();
        m_bTextOpen = false;
    }

    bool IsSpeaking() const
    {
        const std::lock_guard lock(m_Mutex);
        return SpeakingLocked();
    }

    void SetRate(TSpeechRate Rate)
    {
        const std::lock_guard lock(m_Mutex);
        m_nWordsPerMinute = WORDSPERMINUTE[static_cast<int>(Rate)];
    }

    std::optional<std::vector<std::int16_t>> Synthesize(const QString& Text)
    {
        if (!OpenVoice())
            return std::nullopt;
        const std::string text = Text.toUtf8().toStdString();
        std::vector<std::int16_t> samples;
        const std::lock_guard synthesis(m_SynthMutex);
        int nWordsPerMinute = 0;
        {
            const std::lock_guard lock(m_Mutex);
            m_pCapture = &samples;
            nWordsPerMinute = m_nWordsPerMinute;
        }
        Synthesise(text, nWordsPerMinute);
        const std::lock_guard lock(m_Mutex);
        m_pCapture = nullptr;
        return samples;
    }

    QString m_Unavailable;
    int m_nSampleRate = 0;
    int m_nDeviceFrames = 0;
    std::uint64_t m_nPlayed = 0;
    std::optional<std::chrono::steady_clock::time_point> m_FirstSample;
    mutable std::mutex m_Mutex;

private:
    enum class TInit
    {
        NotYet,
        Ok,
        Failed
    };

    bool SpeakingLocked() const
    {
        return m_Pending.has_value() || (m_bSynthesising && m_nSynthGeneration == m_nGeneration) || !m_Samples.empty();
    }

    // Under m_Mutex: true once when the open text has ended, for Finished to be emitted after
    // the lock is released.
    bool TextEndedLocked()
    {
        if (!m_bTextOpen || SpeakingLocked())
            return false;
        m_bTextOpen = false;
        return true;
    }

    // The worker: synthesises each text handed over by Speak, one at a time.
    void Run()
    {
        std::unique_lock lock(m_Mutex);
        for (;;)
        {
            m_Wake.wait(lock, [this] { return m_bQuit || m_Pending.has_value(); });
            if (m_bQuit)
                return;
            const std::string text = std::move(*m_Pending);
            m_Pending.reset();
            m_nSynthGeneration = m_nGeneration;
            m_bSynthesising = true;
            const int nWordsPerMinute = m_nWordsPerMinute;
            lock.unlock();
            {
                const std::lock_guard synthesis(m_SynthMutex);
                Synthesise(text, nWordsPerMinute);
            }
            lock.lock();
            m_bSynthesising = false;
            // A text that gave no samples, or whose last ones the device took during the synthesis.
            if (TextEndedLocked())
            {
                lock.unlock();
                Q_EMIT m_Owner.Finished();
                lock.lock();
            }
        }
    }

    // Runs espeak-ng over Text on the calling thread; SynthCallback receives the samples.
    static void Synthesise(const std::string& Text, int nWordsPerMinute)
    {
        espeak_ng_SetParameter(espeakRATE, nWordsPerMinute, 0);
        espeak_ng_Synthesize(Text.c_str(), Text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    }

    // espeak-ng's callback, on the synthesising thread: nonzero asks it to stop.
    static int SynthCallback(short* pSamples, int nSamples, espeak_EVENT* /*pEvents*/)
    {
        TImpl* pImpl = s_pActive;
        return pImpl != nullptr && pImpl->TakeSamples(pSamples, nSamples) ? 0 : 1;
    }

    bool TakeSamples(const short* pSamples, int nSamples)
    {
        const std::lock_guard lock(m_Mutex);
        if (m_pCapture != nullptr)
        {
            if (pSamples != nullptr && nSamples > 0)
                m_pCapture->insert(m_pCapture->end(), pSamples, pSamples + nSamples);
            return true;
        }
        // Checked and queued under one lock: after Stop no sample of the old text gets in.
        if (m_bQuit || m_nSynthGeneration != m_nGeneration)
            return false;
        if (pSamples != nullptr && nSamples > 0)
            m_Samples.insert(m_Samples.end(), pSamples, pSamples + nSamples);
        return true;
    }

    // SDL's callback, on its audio thread: the queued samples, then silence.
    static void SDLCALL AudioCallback(void* pUser, Uint8* pStream, int nBytes)
    {
        static_cast<TImpl*>(pUser)->Fill(reinterpret_cast<std::int16_t*>(pStream),
                                         static_cast<std::size_t>(nBytes) / sizeof(std::int16_t));
    }

    void Fill(std::int16_t* pOut, std::size_t nSamples)
    {
        bool bEnded = false;
        {
            const std::lock_guard lock(m_Mutex);
            const std::size_t nTaken = std::min(nSamples, m_Samples.size());
            std::copy_n(m_Samples.begin(), nTaken, pOut);
            m_Samples.erase(m_Samples.begin(), m_Samples.begin() + static_cast<std::ptrdiff_t>(nTaken));
            std::fill(pOut + nTaken, pOut + nSamples, std::int16_t{0});
            if (nTaken > 0)
            {
                m_nPlayed += nTaken;
                if (!m_FirstSample)
                    m_FirstSample = std::chrono::steady_clock::now();
            }
            bEnded = TextEndedLocked();
        }
        if (bEnded)
            Q_EMIT m_Owner.Finished();
    }

    static inline std::atomic<TImpl*> s_pActive{nullptr};

    TEspeakSpeech& m_Owner;
    const std::string m_DataPath;
    TInit m_Voice = TInit::NotYet;
    TInit m_Device = TInit::NotYet;
    bool m_bSdl = false;
    SDL_AudioDeviceID m_nDevice = 0;
    std::thread m_Worker;
    std::mutex m_SynthMutex; // one synthesis at a time: espeak-ng's state is global

    // Shared with the worker and the audio thread, under m_Mutex.
    std::condition_variable m_Wake;
    std::optional<std::string> m_Pending; // the text the worker is to synthesise next
    std::uint64_t m_nGeneration = 0;      // bumped by every Speak and Stop
    std::uint64_t m_nSynthGeneration = 0; // the generation the worker synthesises for
    bool m_bSynthesising = false;
    bool m_bTextOpen = false; // a spoken text has neither ended nor been stopped: Finished is due
    bool m_bQuit = false;
    int m_nWordsPerMinute = WORDSPERMINUTE[1];
    std::deque<std::int16_t> m_Samples;              // synthesised, waiting for the device
    std::vector<std::int16_t>* m_pCapture = nullptr; // Synthesize's buffer while it runs
};

TEspeakSpeech::TEspeakSpeech(std::string DataPath) : m_pImpl(std::make_unique<TImpl>(*this, std::move(DataPath))) {}

TEspeakSpeech::~TEspeakSpeech() = default;

bool TEspeakSpeech::Speak(const QString& Text)
{
    return m_pImpl->Speak(Text);
}

void TEspeakSpeech::Stop()
{
    m_pImpl->Stop();
}

bool TEspeakSpeech::IsSpeaking() const
{
    return m_pImpl->IsSpeaking();
}

void TEspeakSpeech::SetRate(TSpeechRate Rate)
{
    m_pImpl->SetRate(Rate);
}

QString TEspeakSpeech::Unavailable() const
{
    return m_pImpl->m_Unavailable;
}

std::optional<std::vector<std::int16_t>> TEspeakProbe::Synthesize(const QString& Text)
{
    return m_Engine.m_pImpl->Synthesize(Text);
}

int TEspeakProbe::SampleRate() const
{
    return m_Engine.m_pImpl->m_nSampleRate;
}

std::uint64_t TEspeakProbe::SamplesPlayed() const
{
    const std::lock_guard lock(m_Engine.m_pImpl->m_Mutex);
    return m_Engine.m_pImpl->m_nPlayed;
}

std::optional<std::chrono::steady_clock::time_point> TEspeakProbe::FirstSampleTime() const
{
    const std::lock_guard lock(m_Engine.m_pImpl->m_Mutex);
    return m_Engine.m_pImpl->m_FirstSample;
}

int TEspeakProbe::DeviceBufferMs() const
{
    return m_Engine.m_pImpl->m_nSampleRate > 0
               ? m_Engine.m_pImpl->m_nDeviceFrames * 1000 / m_Engine.m_pImpl->m_nSampleRate
               : 0;
}
