// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormsTestSupport.h"

// Replaces message boxes and file dialogs through global hooks, and builds the main window for a
// test on top of them. Each hook records the request and then takes the next queued answer; an
// empty queue means No or cancel, and Ok boxes leave the queue untouched. The hooks capture this,
// so the destructors have to clear them.
TMessageBoxRecorder::TMessageBoxRecorder()
{
    SetMessageBoxHook(
        [this](const TMessageBoxRequest& Request)
        {
            Boxes.push_back(Request);
            if (Request.Buttons == TMsgButtons::Ok)
                return TMsgResult::Ok;
            if (Answers.empty())
                return TMsgResult::No;
            const TMsgResult r = Answers.front();
            Answers.pop_front();
            return r;
        });
}

TMessageBoxRecorder::~TMessageBoxRecorder()
{
    SetMessageBoxHook({});
}

std::vector<QString> TMessageBoxRecorder::Texts() const
{
    std::vector<QString> texts;
    for (const auto& b : Boxes)
        texts.push_back(b.Text);
    return texts;
}

TFileDialogAnswers::TFileDialogAnswers()
{
    ForgetLastFolder(); // each test starts as a new run of the program
    SetFileDialogHook(
        [this](const TFileDialogRequest& Request) -> std::optional<QString>
        {
            Requests.push_back(Request);
            if (Names.empty())
                return std::nullopt;
            auto name = Names.front();
            Names.pop_front();
            return name;
        });
}

TFileDialogAnswers::~TFileDialogAnswers()
{
    SetFileDialogHook({});
}

#include "forms/TFormMain.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace
{
// Holds one folder for the whole process, so only one TMainWindowTest may exist at a time: a
// second would replace, and thereby delete, the folder of the first.
std::unique_ptr<QTemporaryDir>& TempDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

TMainWindowTest::TMainWindowTest(TStudyRecorder* pStudy)
{
    TempDir() = std::make_unique<QTemporaryDir>();
    m_Dir = TempDir()->path();
    pMain = new TFormMain(pStudy);
    FormMain = pMain;
}

TMainWindowTest::~TMainWindowTest()
{
    // The window goes first, while FormMain still points to it and its files still exist.
    delete pMain;
    FormMain = nullptr;
    TempDir().reset();
}

bool TMainWindowTest::ShowActive()
{
    pMain->resize(pMain->width(), 940);
    pMain->show();
    QApplication::setActiveWindow(pMain);
    return QTest::qWaitForWindowActive(pMain);
}

QString TMainWindowTest::PathOf(const QString& Name) const
{
    return QDir(m_Dir).filePath(Name);
}

std::vector<int> QuizItemIds(const TFormMain& Main)
{
    std::vector<int> ids;
    for (const TXDBRecord* p : Main.m_pSelRecords)
        ids.push_back(p->View().nId);
    return ids;
}

void TMainWindowTest::Open(const TFixtureDb& Db, const QString& Name)
{
    const QString path = PathOf(Name);
    Db.Write(path.toStdString());
    // The name must be queued before the trigger, or the dialog hook finds an empty queue and
    // cancels.
    Files.Names.push_back(path);
    pMain->FileOpenDatabase->trigger();
}
