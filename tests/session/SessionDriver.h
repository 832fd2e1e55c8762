// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <string>

/// Drives a running program from its own message loop, one step per turn of the loop, so that
/// the program's queued work runs between steps as it does between a person's clicks. A failed
/// check is printed with the step and ends the loop with status 3; a last step that should have
/// ended the program but did not ends it with status 7.
class TSessionDriver
{
public:
    /// The step with index nStep; returns false when it was the last one.
    using TStep = std::function<bool(int nStep)>;

    /// Starts running Step from the message loop; Describe adds context to a failure report.
    void Start(TStep Step, std::function<std::string()> Describe = {});
    /// Fails the session unless bOk.
    void Expect(bool bOk, const QString& What);
    bool Failed() const { return m_bFailed; }
    int StepIndex() const { return m_nStep; }

private:
    void Schedule();

    TStep m_Step;
    std::function<std::string()> m_Describe;
    int m_nStep = 0;
    bool m_bFailed = false;
};

/// Points the program's kept settings at Dir, so that a session never reads or writes the real
/// user's; a session that wants them kept across two runs passes the same Dir.
void KeepSettingsIn(const std::filesystem::path& Dir);
