// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Starts SDL's audio for one user (the sounds, the voice); false when no audio driver works.
/// Each successful call is matched by one QuitSdlAudio.
bool InitSdlAudio();

/// Ends one user's hold on SDL's audio, and SDL itself with the last of them.
void QuitSdlAudio();
