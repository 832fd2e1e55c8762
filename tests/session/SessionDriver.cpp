// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SessionDriver.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>
#include <cstdio>

// Runs a session as a chain of zero-delay timers on the application's event loop. Start stores the
// callbacks and queues step 0, and a step that returns true queues the next. Steps call Expect,
// whose first failure breaks the chain. The application object must exist before Start, and the
// driver must outlive the queued steps, which capture it.
void TSessionDriver::Start(TStep Step, std::function<std::string()> Describe)
{
    m_Step = std::move(Step);
    m_Describe = std::move(Describe);
    Schedule();
}

void TSessionDriver::Schedule()
{
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [this]
                       {
                           if (m_bFailed)
                               return;
                           const bool bMore = m_Step(m_nStep);
                           // A failed step leaves m_nStep unchanged, so StepIndex still names it.
                           if (m_bFailed)
                               return;
                           ++m_nStep;
                           if (bMore)
                           {
                               Schedule();
                               return;
                           }
                           // The last step asked the program to end; the loop should be gone well before this.
                           QTimer::singleShot(20000, QCoreApplication::instance(),
                                              [this]
                                              {
                                                  // Reached only if the loop still runs 20 seconds
                                                  // after the last step.
                                                  std::fprintf(
                                                      stderr, "session: the program did not end after its last step\n");
                                                  QCoreApplication::exit(7);
                                              });
                       });
}

void TSessionDriver::Expect(bool bOk, const QString& What)
{
    // Expect returns to the step even after a failure, so later failures there are ignored.
    if (bOk || m_bFailed)
        return;
    m_bFailed = true;
    std::fprintf(stderr, "session check failed at step %d: %s\n", m_nStep, What.toUtf8().constData());
    if (m_Describe)
        std::fprintf(stderr, "%s\n", m_Describe().c_str());
    std::fflush(stderr);
    QCoreApplication::exit(3);
}

void KeepSettingsIn(const std::filesystem::path& Dir)
{
    const QString path = QString::fromStdString(Dir.string());
    // Affects only QSettings objects created afterwards, so call this before the program opens its
    // settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}
