// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the about box's five tunes, SOUNDA.wav to SOUNDE.wav, into the folder given on the
// command line: RIFF WAVE, PCM, mono, 44,100 Hz, 16 bits. Every sample comes from the note
// tables below, with no random input.
//
//   c++ -std=c++20 -O2 MakeSounds.cpp -o make-sounds && ./make-sounds ../sounds

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace
{

constexpr int SAMPLERATE = 44100;
constexpr double PEAK = 0.70; // of full scale: headroom, and no clipping anywhere

// One note: start and length in beats, MIDI pitch, loudness 0..1.
struct TNote
{
    double dStart;
    double dLength;
    int nPitch;
    double dVelocity;
};

// A timbre: relative strength of the first harmonics and how fast the note dies away.
struct TTimbre
{
    std::vector<double> Harmonics;
    double dAttack;  // seconds
    double dDecay;   // time constant of the exponential decay, seconds
    double dVibrato; // depth in semitones
};

struct TTune
{
    const char* pszName;
    double dTempo; // beats per minute
    TTimbre Lead;
    TTimbre Bass;
    std::vector<TNote> Melody;
    std::vector<TNote> Accompaniment;
};

double Frequency(int nPitch)
{
    return 440.0 * std::pow(2.0, (nPitch - 69) / 12.0);
}

// Adds one note to the mix. The envelope rises over the attack, decays exponentially and
// closes with a short raised-cosine release, so no note starts or stops with a click.
void RenderNote(std::vector<double>& Mix, const TNote& Note, const TTimbre& Timbre, double dBeat)
{
    const double dRelease = 0.06;
    const std::size_t nStart = static_cast<std::size_t>(Note.dStart * dBeat * SAMPLERATE);
    const double dDuration = Note.dLength * dBeat + dRelease;
    const std::size_t nCount = static_cast<std::size_t>(dDuration * SAMPLERATE);
    const double dFreq = Frequency(Note.nPitch);
    if (Mix.size() < nStart + nCount)
        Mix.resize(nStart + nCount, 0.0);

    double dPhase = 0.0;
    for (std::size_t i = 0; i < nCount; ++i)
    {
        const double t = static_cast<double>(i) / SAMPLERATE;
        double dEnv = std::exp(-t / Timbre.dDecay);
        if (t < Timbre.dAttack)
            dEnv *= 0.5 - 0.5 * std::cos(std::numbers::pi * t / Timbre.dAttack);
        const double dTail = dDuration - t;
        if (dTail < dRelease)
            dEnv *= 0.5 - 0.5 * std::cos(std::numbers::pi * dTail / dRelease);

        // A slow vibrato that fades in, so long notes breathe a little.
        const double dVib = Timbre.dVibrato * std::min(1.0, t / 0.4) * std::sin(2.0 * std::numbers::pi * 5.0 * t);
        dPhase += 2.0 * std::numbers::pi * dFreq * std::pow(2.0, dVib / 12.0) / SAMPLERATE;

        double dValue = 0.0;
        for (std::size_t h = 0; h < Timbre.Harmonics.size(); ++h)
        {
            // Upper harmonics die away faster, as on a struck or plucked string.
            const double dHarmEnv = std::exp(-t * static_cast<double>(h) * 1.5);
            dValue += Timbre.Harmonics[h] * dHarmEnv * std::sin(static_cast<double>(h + 1) * dPhase);
        }
        Mix[nStart + i] += Note.dVelocity * dEnv * dValue;
    }
}

// A small room: two feedback echoes, quiet, to soften the dry synthesis.
void AddRoom(std::vector<double>& Mix)
{
    const std::size_t nTail = SAMPLERATE / 2;
    Mix.resize(Mix.size() + nTail, 0.0);
    const std::size_t nDelays[] = {SAMPLERATE * 37 / 1000, SAMPLERATE * 53 / 1000};
    std::vector<double> Wet(Mix.size(), 0.0);
    for (const std::size_t nDelay : nDelays)
        for (std::size_t i = nDelay; i < Mix.size(); ++i)
            Wet[i] += 0.22 * (Mix[i - nDelay] + Wet[i - nDelay]) * 0.8;
    for (std::size_t i = 0; i < Mix.size(); ++i)
        Mix[i] += Wet[i];
}

std::vector<int16_t> Render(const TTune& Tune)
{
    const double dBeat = 60.0 / Tune.dTempo;
    std::vector<double> Mix;
    for (const TNote& Note : Tune.Melody)
        RenderNote(Mix, Note, Tune.Lead, dBeat);
    for (const TNote& Note : Tune.Accompaniment)
        RenderNote(Mix, Note, Tune.Bass, dBeat);
    AddRoom(Mix);

    // Gentle fade in and out of the whole tune, then scale to the peak.
    const std::size_t nFadeIn = SAMPLERATE / 100;
    const std::size_t nFadeOut = SAMPLERATE * 4 / 10;
    for (std::size_t i = 0; i < Mix.size(); ++i)
    {
        double dGain = 1.0;
        if (i < nFadeIn)
            dGain = static_cast<double>(i) / nFadeIn;
        if (Mix.size() - i < nFadeOut)
            dGain *= static_cast<double>(Mix.size() - i) / nFadeOut;
        Mix[i] *= dGain;
    }
    double dMax = 0.0;
    for (const double d : Mix)
        dMax = std::max(dMax, std::abs(d));
    const double dScale = dMax > 0.0 ? PEAK * 32767.0 / dMax : 0.0;

    std::vector<int16_t> Samples(Mix.size());
    for (std::size_t i = 0; i < Mix.size(); ++i)
        Samples[i] = static_cast<int16_t>(std::lround(Mix[i] * dScale));
    return Samples;
}

void PutU32(std::ofstream& Out, uint32_t n)
{
    const char b[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char((n >> 24) & 0xFF)};
    Out.write(b, 4);
}

void PutU16(std::ofstream& Out, uint16_t n)
{
    const char b[2] = {char(n & 0xFF), char((n >> 8) & 0xFF)};
    Out.write(b, 2);
}

bool WriteWave(const std::filesystem::path& Path, const std::vector<int16_t>& Samples)
{
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    if (!Out)
        return false;
    const uint32_t nDataBytes = static_cast<uint32_t>(Samples.size() * 2);
    Out.write("RIFF", 4);
    PutU32(Out, 36 + nDataBytes);
    Out.write("WAVEfmt ", 8);
    PutU32(Out, 16);
    PutU16(Out, 1); // PCM
    PutU16(Out, 1); // mono
    PutU32(Out, SAMPLERATE);
    PutU32(Out, SAMPLERATE * 2); // bytes per second
    PutU16(Out, 2);              // bytes per frame
    PutU16(Out, 16);             // bits per sample
    Out.write("data", 4);
    PutU32(Out, nDataBytes);
    for (const int16_t n : Samples)
        PutU16(Out, static_cast<uint16_t>(n));
    return static_cast<bool>(Out);
}

// The pitch names and the note tables read as music, a bar or two to a line.
// clang-format off
// Pitches by name (C4 = 60).
enum : int
{
    C3 = 48, D3 = 50, E3 = 52, F3 = 53, G3 = 55, A3 = 57, Bb3 = 58, B3 = 59,
    C4 = 60, D4 = 62, E4 = 64, F4 = 65, Fs4 = 66, G4 = 67, A4 = 69, Bb4 = 70, B4 = 71,
    C5 = 72, D5 = 74, E5 = 76, F5 = 77, Fs5 = 78, G5 = 79, A5 = 81, Bb5 = 82, C6 = 84, D6 = 86
};

// clang-format on

// Lays a line of (pitch, beats) one after the other from dStart.
std::vector<TNote> Line(double dStart, std::initializer_list<std::pair<int, double>> Notes, double dVelocity)
{
    std::vector<TNote> Out;
    double dAt = dStart;
    for (const auto& [nPitch, dBeats] : Notes)
    {
        if (nPitch > 0)
            Out.push_back({dAt, dBeats, nPitch, dVelocity});
        dAt += dBeats;
    }
    return Out;
}

std::vector<TNote> Join(std::vector<TNote> First, const std::vector<TNote>& Second)
{
    First.insert(First.end(), Second.begin(), Second.end());
    return First;
}

std::vector<TTune> Tunes()
{
    const TTimbre Bell{{1.0, 0.0, 0.35, 0.0, 0.15, 0.0, 0.05}, 0.004, 0.9, 0.0};
    const TTimbre Piano{{1.0, 0.45, 0.22, 0.12, 0.06}, 0.006, 0.7, 0.0};
    const TTimbre Flute{{1.0, 0.18, 0.08, 0.03}, 0.05, 2.5, 0.12};
    const TTimbre Marimba{{1.0, 0.0, 0.0, 0.25, 0.0, 0.0, 0.0, 0.0, 0.0, 0.08}, 0.002, 0.35, 0.0};
    const TTimbre SoftBass{{1.0, 0.3, 0.1}, 0.01, 0.8, 0.0};
    const TTimbre Pad{{1.0, 0.25, 0.12, 0.05}, 0.12, 3.0, 0.05};

    std::vector<TTune> List;
    // clang-format off

    // A: a welcoming chime, rising through C major and settling home.
    List.push_back({"SOUNDA", 112, Bell, SoftBass,
                    Line(0, {{C5, 0.5}, {E5, 0.5}, {G5, 0.5}, {C6, 1.0}, {G5, 0.5}, {A5, 0.5}, {F5, 0.5},
                             {D5, 0.5}, {G5, 1.0}, {E5, 0.5}, {D5, 0.5}, {C5, 2.0}}, 0.8),
                    Line(0, {{C3, 2.5}, {F3, 1.5}, {G3, 2.0}, {C3, 2.5}}, 0.5)});

    // B: a light pentatonic skip in G on the marimba.
    List.push_back({"SOUNDB", 132, Marimba, SoftBass,
                    Line(0, {{G4, 0.5}, {A4, 0.5}, {B4, 0.5}, {D5, 0.5}, {E5, 0.75}, {D5, 0.25}, {B4, 0.5},
                             {D5, 0.5}, {G5, 0.5}, {E5, 0.5}, {D5, 0.5}, {B4, 0.5}, {A4, 0.5}, {B4, 0.25},
                             {A4, 0.25}, {G4, 1.5}, {D5, 0.5}, {G5, 1.5}}, 0.85),
                    Line(0, {{G3, 1.0}, {D3, 1.0}, {G3, 1.0}, {D3, 1.0}, {C3, 1.0}, {D3, 1.0}, {G3, 1.0},
                             {D3, 1.0}, {G3, 2.0}}, 0.55)});

    // C: a slow waltz in F on the flute, three-four time.
    List.push_back({"SOUNDC", 168, Flute, Piano,
                    Line(0, {{C5, 1.0}, {F5, 2.0}, {A5, 1.0}, {G5, 1.0}, {F5, 1.0}, {E5, 2.0}, {G5, 1.0},
                             {Bb5, 2.0}, {A5, 1.0}, {F5, 3.0}}, 0.75),
                    Join(Join(Line(1, {{F3, 1.0}, {0, 1.0}, {C3, 1.0}, {0, 2.0}, {C3, 1.0}, {0, 2.0},
                                       {F3, 1.0}, {0, 2.0}, {F3, 3.0}}, 0.45),
                              Line(2, {{A3, 1.0}, {0, 2.0}, {Bb3, 1.0}, {0, 2.0}, {Bb3, 1.0}, {0, 2.0},
                                       {A3, 1.0}}, 0.3)),
                         Line(2, {{C4, 1.0}, {0, 2.0}, {E4, 1.0}, {0, 2.0}, {E4, 1.0}, {0, 2.0}, {C4, 1.0}},
                              0.3))});

    // D: a calm tune in D with a sustained pad below it.
    List.push_back({"SOUNDD", 96, Piano, Pad,
                    Line(0, {{A4, 0.5}, {D5, 0.5}, {Fs5, 1.0}, {E5, 0.5}, {D5, 0.5}, {B4, 1.0}, {D5, 0.5},
                             {A4, 0.5}, {G4, 0.5}, {Fs4, 0.5}, {E4, 1.0}, {D4, 1.5}}, 0.8),
                    Join(Line(0, {{D3, 2.0}, {G3, 2.0}, {A3, 2.0}, {D3, 2.5}}, 0.4),
                         Line(0, {{Fs4, 2.0}, {D4, 2.0}, {E4, 2.0}, {Fs4, 2.5}}, 0.25))});

    // E: a short bright fanfare in B-flat ending on a full chord.
    List.push_back({"SOUNDE", 120, Piano, Bell,
                    Join(Line(0, {{F4, 0.33}, {F4, 0.33}, {F4, 0.34}, {Bb4, 1.0}, {D5, 0.5}, {F5, 0.5},
                                  {Bb5, 1.0}, {A5, 0.5}, {F5, 0.5}, {G5, 0.5}, {A5, 0.5}, {Bb5, 2.0}}, 0.8),
                         Line(6.5, {{D5, 2.0}}, 0.5)),
                    Join(Line(1, {{Bb3, 2.0}, {F3, 2.0}, {Bb3, 2.5}}, 0.4), Line(6.5, {{F4, 2.0}}, 0.35))});
    // clang-format on
    return List;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path Folder = argv[1];
    for (const TTune& Tune : Tunes())
    {
        const std::vector<int16_t> Samples = Render(Tune);
        const std::filesystem::path Path = Folder / (std::string(Tune.pszName) + ".wav");
        if (!WriteWave(Path, Samples))
        {
            std::fprintf(stderr, "cannot write %s\n", Path.string().c_str());
            return 1;
        }
        std::printf("%s: %.2f s\n", Path.string().c_str(), static_cast<double>(Samples.size()) / SAMPLERATE);
    }
    return 0;
}
