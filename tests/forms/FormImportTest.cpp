// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// File -> Importa domande: a sheet or the official list becomes a bank and opens, or nothing happens.
#include "FormsTestSupport.h"
#include "bank/TDataBanker.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormMain.h"
#include "forms/TImportCommand.h"
#include "forms/TImportProgress.h"
#include "import/TImportTopics.h"
#include "support/ImportFixture.h"
#include "support/JpegWriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

namespace
{

// Runs the question import through the main window and checks either the bank that opens or that
// nothing is left behind. File names are queued beforehand, the source first and the target
// second; TImportOptionsAnswer replies to the options dialog, and a step hook watches or cancels
// the progress dialog. Both hooks are global, so they are cleared before the objects they refer to
// go away. Each case that imports has a TMainWindowTest of its own and writes its source files
// under that window's folder. The default target is tested by a direct call, without a window.
QString Native(const std::filesystem::path& Path)
{
    return QString::fromStdString(Path.string());
}

// Shows the progress dialog at once; with bCancel, clicks its Annulla at the first step.
class TImportPace
{
public:
    explicit TImportPace(bool bCancel)
    {
        TImportProgress::SetShowAfter(0);
        TImportProgress::SetStepHook(
            [this, bCancel](QProgressDialog& Dialog)
            {
                ++nSteps;
                // Once true it stays true, so a dialog that has closed again by the last step
                // still counts as shown.
                bShown = bShown || Dialog.isVisible();
                if (bCancel)
                    QTest::mouseClick(Dialog.findChild<QPushButton*>(), Qt::LeftButton);
            });
    }
    // The hook holds a pointer to this object, so it must be gone before the object is. The
    // waiting time is global too and is put back for the tests that follow.
    ~TImportPace()
    {
        TImportProgress::SetShowAfter(-1);
        TImportProgress::SetStepHook({});
    }
    int nSteps = 0;
    bool bShown = false;
};

// Answers the import's options dialog: the layout's entry and the tick, or Annulla; records what it offered.
class TImportOptionsAnswer
{
public:
    explicit TImportOptionsAnswer(int nLayout = 0, bool bSkip = false, bool bCancel = false)
    {
        // The constructor's parameters are copied because they no longer exist when the dialog
        // opens; the results go to this object through its pointer.
        SetModalHook(
            [=, this](QDialog& Dialog)
            {
                ++nShown;
                auto* pLayout = Dialog.findChild<QComboBox*>(QStringLiteral("ComboBoxImportLayout"));
                auto* pSkip = Dialog.findChild<QCheckBox*>(QStringLiteral("CheckBoxSkipMissingPictures"));
                // A dialog without these two widgets is rejected, which keeps the pointers below
                // from being used while null.
                if (!pLayout || !pSkip)
                    return int(QDialog::Rejected);
                for (int i = 0; i < pLayout->count(); ++i)
                    Layouts << pLayout->itemText(i);
                // The state is read before the index is set, since a test wants to know what the
                // dialog itself offered.
                bLayoutEnabled = pLayout->isEnabled();
                pLayout->setCurrentIndex(nLayout);
                pSkip->setChecked(bSkip);
                return int(bCancel ? QDialog::Rejected : QDialog::Accepted);
            });
    }
    ~TImportOptionsAnswer() { SetModalHook({}); }
    int nShown = 0;
    QStringList Layouts;
    bool bLayoutEnabled = false;
};

QStringList TopicEntries()
{
    QStringList entries;
    for (int i = 0; i < DlgSetup->ComboBoxTopicId->count(); ++i)
        entries << DlgSetup->ComboBoxTopicId->itemText(i);
    return entries;
}

// Write is a plain function pointer, so the lambdas in the table must not capture anything. Each
// one creates its source in the given folder and returns the path to import.
struct TSourceCase
{
    const char* szName;
    std::filesystem::path (*Write)(const std::filesystem::path& Folder);
    int nRecords;
    int nTopics;
    QString LastTopic;
};

const TSourceCase SOURCES[] = {
    {"sheet",
     [](const std::filesystem::path& Folder)
     {
         // Three rows with two topics: Sosta comes back after Luci and must not count as a third.
         // Luci, the last new name, is expected as the last topic.
         std::ofstream(Folder / "scuola.csv") << "argomento;domanda;esatte\nSosta;Si sosta in curva;F\n"
                                                 "Luci;Di notte si accendono i fari;V\nSosta;Il disco si espone;V\n";
         return Folder / "scuola.csv";
     },
     3, 2, QStringLiteral("Luci")},
    {"official list", [](const std::filesystem::path& Folder) { return WriteSmallList(Folder); }, 8, 2,
     QString::fromUtf8("Limiti di velocità, pericolo e intralcio alla circolazione")},
    // Every chapter of the official list, one statement each: each its own topic in the settings.
    {"every chapter",
     [](const std::filesystem::path& Folder)
     {
         std::vector<TListChapter> chapters;
         for (const std::string& slug : TImportTopics::KnownChapters())
             chapters.push_back({slug, {{"gruppo", {{"Affermazione del capitolo " + slug, true, ""}}}}});
         std::ofstream(Folder / "capitoli.json") << ListJson(chapters);
         return Folder / "capitoli.json";
     },
     25, 25,
     QStringLiteral("Elementi del veicolo, manutenzione, stabilit\u00E0 e tenuta di strada, comportamenti di guida")},
};

TEST(FormImport, ImportsAndOpensTheBankOrLeavesNothingWhenCancelled)
{
    for (const TSourceCase& c : SOURCES)
        for (const bool bCancel : {false, true})
        {
            SCOPED_TRACE(std::string(c.szName) + (bCancel ? ", cancelled" : ""));
            // A new window for each round starts with no records, so a count left by the previous
            // import cannot satisfy the checks.
            TMainWindowTest t;
            const std::filesystem::path folder = t.PathOf(QStringLiteral("fonte")).toStdString();
            std::filesystem::create_directories(folder);
            const std::filesystem::path source = c.Write(folder);
            const QString target = t.PathOf(QStringLiteral("importata.db"));
            t.Files.Names = {Native(source), target};
            TImportPace pace(bCancel);
            TImportOptionsAnswer options;

            // Ctrl+I, as the keyboard sends it to the active window.
            t.pMain->show();
            QApplication::setActiveWindow(t.pMain);
            ASSERT_TRUE(QTest::qWaitForWindowActive(t.pMain));
            // The key goes to the widget that has the focus, as it would from the keyboard, or to
            // the window itself when none has it.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : t.pMain, Qt::Key_I,
                            Qt::ControlModifier);

            // One request for the source and one for the target. The check is fatal because both
            // are indexed below.
            ASSERT_EQ(t.Files.Requests.size(), 2u);
            EXPECT_FALSE(t.Files.Requests[0].bSave);
            // The bank is offered beside the source, under the source's name.
            EXPECT_TRUE(t.Files.Requests[1].bSave);
            EXPECT_EQ(t.Files.Requests[1].InitialDir, Native(folder));
            EXPECT_EQ(t.Files.Requests[1].InitialName, QFileInfo(Native(source)).completeBaseName() + ".db");
            EXPECT_TRUE(pace.bShown);
            EXPECT_TRUE(t.Boxes.Texts().empty());
            if (bCancel)
            {
                EXPECT_FALSE(QFile::exists(target));
                EXPECT_EQ(DataBanker->GetRecordCount(), 0);
                // The folder lists files only, so the subfolder with the source does not count.
                // Any partly written bank beside the target would be found here.
                EXPECT_EQ(QDir(t.PathOf(QString())).entryList(QDir::Files), QStringList());
                continue;
            }
            EXPECT_EQ(DataBanker->GetRecordCount(), c.nRecords);
            EXPECT_EQ(t.pMain->StatusPanel->text(), QStringLiteral(" Database loaded, %1 records.").arg(c.nRecords));
            // Four fixed entries (all topics, with a picture; at random, in order), then one per topic.
            EXPECT_EQ(TopicEntries().size(), 4 + c.nTopics);
            EXPECT_TRUE(TopicEntries().last().contains(c.LastTopic)) << TopicEntries().join('|').toStdString();
            EXPECT_FALSE(QuizItemIds(*t.pMain).empty());
        }
}

TEST(FormImport, AFaultyListIsReportedInItalianWithItsPlace)
{
    TMainWindowTest t;
    const std::filesystem::path folder = t.PathOf(QStringLiteral("fonte")).toStdString();
    std::filesystem::create_directories(folder);
    // The statement has its text but no "a" key. The message has to name file, chapter, group and
    // statement, with statements counted from 1.
    std::ofstream(folder / "rotto.json") << "{\"segnali\": {\"g\": [{\"q\": \"Frase\"}]}}";
    t.Files.Names = {Native(folder / "rotto.json"), t.PathOf(QStringLiteral("rotto.db"))};
    TImportOptionsAnswer options;

    t.pMain->FileImportQuestions->trigger();

    ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
    EXPECT_EQ(t.Boxes.Boxes[0].Text,
              QStringLiteral("Importazione non riuscita:\n") + Native(folder / "rotto.json") +
                  QStringLiteral(": capitolo \"segnali\", gruppo \"g\", affermazione 1: manca \"a\""));
    EXPECT_FALSE(QFile::exists(t.PathOf(QStringLiteral("rotto.db"))));
    EXPECT_EQ(DataBanker->GetRecordCount(), 0);
}

TEST(FormImport, ASourceFolderThatTakesNoFileSendsTheBankToTheDocuments)
{
    // The source's folder does not exist, so the bank is offered in the documents folder under the
    // source's base name.
    EXPECT_EQ(TImportCommand::DefaultTarget(QStringLiteral("/cartella-che-non-esiste/elenco.json")),
              QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("elenco.db"));
    // Only the last extension is replaced: quiz.2024.csv becomes quiz.2024.db and the year stays.
    EXPECT_EQ(TImportCommand::DefaultTarget(QDir::temp().filePath("quiz.2024.csv")),
              QDir::temp().filePath("quiz.2024.db"));
}

TEST(FormImport, TheOptionsOfferBothLayoutsOfTheListAndSkippingMissingFigures)
{
    struct TCase
    {
        const char* szName;
        int nLayout;
        bool bSkip;
        int nRecords;
    };
    // The small list: eight statements, five in runs of one figure; one figure is missing.
    const TCase cases[] = {{"statements", 0, true, 8}, {"groups", 1, true, 5}, {"no skipping", 0, false, 0}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        TMainWindowTest t;
        const std::filesystem::path folder = t.PathOf(QStringLiteral("fonte")).toStdString();
        const std::filesystem::path list = WriteSmallList(folder);
        // With one figure removed the skip option makes the difference: ticked, all eight
        // statements are still imported; unticked, the import stops and no record is loaded.
        std::filesystem::remove(folder / "img" / "due.png");
        t.Files.Names = {Native(list), t.PathOf(QStringLiteral("elenco.db"))};
        TImportOptionsAnswer answer(c.nLayout, c.bSkip);

        t.pMain->FileImportQuestions->trigger();

        EXPECT_EQ(answer.nShown, 1);
        EXPECT_EQ(answer.Layouts.size(), 2);
        EXPECT_TRUE(answer.bLayoutEnabled);
        EXPECT_EQ(DataBanker->GetRecordCount(), c.nRecords);
        if (c.nRecords == 0)
        {
            // The failed import must explain itself in exactly one box, naming the figure it could
            // not read.
            ASSERT_EQ(t.Boxes.Texts().size(), 1u);
            EXPECT_TRUE(t.Boxes.Texts()[0].contains(QStringLiteral("figura \"/img/due.png\": impossibile leggere")));
        }
    }

    // A sheet has no groups to choose; Annulla in the options imports nothing.
    TMainWindowTest t;
    const QString sheet = t.PathOf(QStringLiteral("foglio.csv"));
    std::ofstream(sheet.toStdString()) << "argomento;domanda;esatte\nSosta;Si sosta in curva;F\n";
    t.Files.Names = {sheet, t.PathOf(QStringLiteral("foglio.db"))};
    TImportOptionsAnswer answer(0, false, true);
    t.pMain->FileImportQuestions->trigger();
    EXPECT_FALSE(answer.bLayoutEnabled);
    // Only the source was asked for. The options come before the question about the target, so
    // cancelling them ends the import with the second name unused.
    EXPECT_EQ(t.Files.Requests.size(), 1u);
    EXPECT_FALSE(QFile::exists(t.PathOf(QStringLiteral("foglio.db"))));
}

TEST(FormImport, ABankChosenOverItsOwnSourceIsRefusedAndTheSourceKept)
{
    TMainWindowTest t;
    const QString sheet = t.PathOf(QStringLiteral("foglio.csv"));
    const std::string bytes = "argomento;domanda;esatte\nSosta;Si sosta in curva;F\n";
    std::ofstream(sheet.toStdString()) << bytes;
    // The same path is given as source and as target, which the import has to notice before it
    // opens the target for writing.
    t.Files.Names = {sheet, sheet};
    TImportOptionsAnswer answer;

    t.pMain->FileImportQuestions->trigger();

    ASSERT_EQ(t.Boxes.Texts().size(), 1u);
    EXPECT_EQ(t.Boxes.Texts()[0], QStringLiteral("Importazione non riuscita:\n") + sheet +
                                      QString::fromUtf8(": lo stesso file è il database da scrivere e il file da "
                                                        "importare: nulla è stato scritto"));
    // Reading the file back in full shows that it was neither emptied nor changed by the refused
    // import.
    std::ifstream in(sheet.toStdString(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_EQ(DataBanker->GetRecordCount(), 0);
}

TEST(FormImport, AnnullaActsInsideTheConversionOfOneFigure)
{
    TMainWindowTest t;
    const std::filesystem::path folder = t.PathOf(QStringLiteral("fonte")).toStdString();
    std::filesystem::create_directories(folder);
    // One figure that takes long: a large progressive JPEG of many scans, still within the limit.
    const std::vector<uint8_t> grey(2048 * 2048, 90);
    // The final argument asks for a progressive JPEG, the kind that is built up in several scans;
    // WithScans then raises the work needed to decode it.
    const std::vector<uint8_t> jpeg = EncodeJpeg(grey, 2048, 2048, 1, 90, true);
    std::ofstream(folder / "lenta.jpg", std::ios::binary) << WithScans(std::string(jpeg.begin(), jpeg.end()), 99);
    std::ofstream(folder / "lista.json") << ListJson({{"segnali", {{"g", {{"Una frase nostra", true, "lenta.jpg"}}}}}});
    const QString target = t.PathOf(QStringLiteral("lista.db"));
    t.Files.Names = {Native(folder / "lista.json"), target};
    TImportOptionsAnswer answer;

    // Annulla is clicked at the first call that the progress did not move: inside the figure.
    TImportProgress::SetShowAfter(0);
    // TImportPace would click at the first step, perhaps before the figure is reached, so this
    // test has a hook of its own. It compares each progress value with the one before: after 0, 1,
    // 1 it clicks at the third call.
    int nLastValue = -1, nCallsAfterCancel = 0;
    bool bCancelled = false;
    TImportProgress::SetStepHook(
        [&](QProgressDialog& Dialog)
        {
            // Calls that still arrive after the click are counted. A conversion that ran on to its
            // end would go on reporting and raise the count.
            if (bCancelled)
                ++nCallsAfterCancel;
            else if (Dialog.value() == nLastValue)
            {
                QTest::mouseClick(Dialog.findChild<QPushButton*>(), Qt::LeftButton);
                bCancelled = true;
            }
            nLastValue = Dialog.value();
        });
    t.pMain->FileImportQuestions->trigger();
    // Both settings are put back before the checks, because the hook refers to local variables and
    // must not outlive this test.
    TImportProgress::SetShowAfter(-1);
    TImportProgress::SetStepHook({});

    EXPECT_TRUE(bCancelled);
    EXPECT_EQ(nCallsAfterCancel, 0); // the figure was left at once, not finished
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(t.Boxes.Texts().empty());
    EXPECT_EQ(DataBanker->GetRecordCount(), 0);
}

} // namespace
