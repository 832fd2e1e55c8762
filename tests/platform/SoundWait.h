#pragma once

/// Waits, at most nSeconds, for the sound that is playing to end by itself; true when it did.
bool WaitUntilSilent(int nSeconds = 8);
