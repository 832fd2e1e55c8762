// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SdlAudio.h"

#include <SDL.h>

bool InitSdlAudio()
{
    // The application handles its own signals; SDL must not install handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brivola");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void QuitSdlAudio()
{
    // SDL counts the users of a subsystem: the audio ends with its last user, SDL with the last subsystem.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}
