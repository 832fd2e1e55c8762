// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// Plays one wave sound at a time from memory, through SDL's audio. Call from one thread
// (the GUI thread); the sound itself plays on SDL's audio thread.

/// A wave file as SDL reads it: the format of its samples and the samples themselves.
struct TWaveInfo
{
    int nChannels = 0;                  // 1 for mono, 2 for stereo, ...
    int nSamplesPerSec = 0;             // frames per second
    int nBitsPerSample = 0;             // of the samples as SDL delivers them
    std::vector<unsigned char> Samples; // whole frames only
};

/// Reads a complete RIFF WAVE file of nSize bytes at pData with SDL's own loader, within the
/// size its RIFF header states. nullopt for anything SDL cannot play, and for a file that is cut
/// short or damaged (a chunk larger than the file, a partial sample frame). Never reads outside the buffer.
std::optional<TWaveInfo> ParseWave(const void* pData, std::size_t nSize);

/// Starts playing the wave file held at pData (nSize bytes) and returns at once; a sound still
/// playing is replaced. The samples are copied: the memory may change once the call returns.
/// Returns false, silently, when the data is not a playable wave or no audio device can be opened.
bool PlaySoundMemory(const void* pData, std::size_t nSize);

/// Stops the sound that is playing, if any. Safe to call at any time, also without audio.
void StopSound();

/// True while a sound started by PlaySoundMemory still has samples to play.
bool IsSoundPlaying();

/// The start of the wave file now playing (the pData given to PlaySoundMemory), or nullptr.
const void* PlayingSound();
