#pragma once

#include <cstddef>
#include <optional>

// Plays one wave sound at a time from memory, through SDL's audio. Call from one thread
// (the GUI thread); the sound itself plays on SDL's audio thread.

/// The playable part of a RIFF WAVE file: its PCM format and where its samples lie.
struct TWaveInfo
{
    int nChannels = 0;                       // 1 or 2
    int nSamplesPerSec = 0;                  // frames per second
    int nBitsPerSample = 0;                  // 8 (unsigned) or 16 (signed, little-endian)
    const unsigned char* pSamples = nullptr; // inside the parsed buffer
    std::size_t nSampleBytes = 0;            // whole frames only
};

/// Reads the fmt and data chunks of a complete RIFF WAVE file of nSize bytes at pData.
/// Accepts PCM, 8 or 16 bits, mono or stereo, any positive rate; nullopt for anything else,
/// and for a header or chunk that does not fit in the buffer. Never reads outside the buffer.
std::optional<TWaveInfo> ParseWave(const void* pData, std::size_t nSize);

/// Starts playing the wave file held at pData (nSize bytes) and returns at once; a sound still
/// playing is replaced. The memory is read while the sound plays: it must stay valid and
/// unchanged until the sound ends, is replaced or is stopped. Returns false, silently, when the
/// data is not a playable wave or no audio device can be opened.
bool PlaySoundMemory(const void* pData, std::size_t nSize);

/// Stops the sound that is playing, if any. Safe to call at any time, also without audio.
void StopSound();

/// True while a sound started by PlaySoundMemory still has samples to play.
bool IsSoundPlaying();

/// The start of the wave file now playing (the pData given to PlaySoundMemory), or nullptr.
const void* PlayingSound();
