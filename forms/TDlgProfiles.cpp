// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TDlgProfiles.h"

#include "TFormClass.h"
#include "TFormMain.h"
#include "TFormProgress.h"
#include "TQuizPrinter.h"
#include "TStudyRecorder.h"
#include "bank/TDataBanker.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Lets several candidates keep separate study histories on one computer, by pointing the single
// study recorder at one history file at a time. The first profile is known only by a name and a
// path held in the dialog, while the others are folders managed by m_Profiles, so the commands
// branch on IsMain. Button clicks ask for a name or take the selected one, then call the public
// commands, which report refusals by throwing EFileError. Commands that change the profiles end in
// Refresh, which rebuilds the list and passes the current name to the title, the printer and the
// recorder. The On… callbacks tell the owner what to remember.
std::string Utf8(const QString& Text)
{
    return Text.toStdString();
}

} // namespace

// Study must still be on the first profile's history here, because its path is copied into
// m_MainHistory and later Reopen calls move the recorder elsewhere. m_Current is initialised from
// m_MainName, so the declaration order of these two members matters. The list stays empty until
// Start or the menu action calls Refresh.
TDlgProfiles::TDlgProfiles(TFormMain& Main, TStudyRecorder& Study, const std::filesystem::path& DataFolder,
                           const QString& MainName)
    : QDialog(&Main), m_Main(Main), m_Study(Study), m_MainHistory(Study.Path()), m_Profiles(DataFolder),
      m_MainName(MainName.trimmed().isEmpty() ? QStringLiteral("Principale") : MainName.trimmed()),
      m_Current(m_MainName), m_BaseTitle(Main.windowTitle())
{
    setObjectName(QStringLiteral("DlgProfiles"));
    setWindowTitle(QStringLiteral("Brivola :  Profili"));
    setAccessibleName(QStringLiteral("Profili"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pLabel = new QLabel(QStringLiteral("Ogni profilo ha i suoi progressi. Profili su questo computer:"), this);
    pLabel->setObjectName(QStringLiteral("LabelProfiles"));
    pLayout->addWidget(pLabel);
    auto* pRow = new QHBoxLayout;
    pLayout->addLayout(pRow);
    ListProfiles = new QListWidget(this);
    ListProfiles->setObjectName(QStringLiteral("ListProfiles"));
    ListProfiles->setAccessibleName(QStringLiteral("Profili"));
    pLabel->setBuddy(ListProfiles);
    pRow->addWidget(ListProfiles);
    auto* pButtons = new QVBoxLayout;
    pRow->addLayout(pButtons);
    // Makes one button, stores it in the member passed by reference and adds it to the column, so
    // the order of the calls below is the order on screen. The inner click handler captures only
    // this and pClick by value, as the helper's own references end with the constructor. The
    // commands throw, and an exception must not escape into Qt's event loop, hence RunGuarded. A
    // null pClick leaves the connection to the caller.
    const auto button =
        [&](QPushButton*& pButton, const char* szName, const QString& Caption, void (TDlgProfiles::*pClick)())
    {
        pButton = new QPushButton(Caption, this);
        pButton->setObjectName(QString::fromLatin1(szName));
        // The mnemonic mark is dropped for screen readers: "Cla&sse…" becomes "Classe…".
        pButton->setAccessibleName(QString(Caption).remove(QLatin1Char('&')));
        pButton->setAutoDefault(false);
        pButtons->addWidget(pButton);
        if (pClick)
            connect(pButton, &QPushButton::clicked, this,
                    [this, pClick] { RunGuarded([this, pClick] { (this->*pClick)(); }); });
    };
    button(ButtonUse, "ButtonUse", QStringLiteral("&Usa"), &TDlgProfiles::ButtonUseClick);
    button(ButtonNew, "ButtonNew", QStringLiteral("&Nuovo\u2026"), &TDlgProfiles::ButtonNewClick);
    button(ButtonRename, "ButtonRename", QStringLiteral("&Rinomina\u2026"), &TDlgProfiles::ButtonRenameClick);
    button(ButtonDelete, "ButtonDelete", QStringLiteral("&Elimina\u2026"), &TDlgProfiles::ButtonDeleteClick);
    pButtons->addSpacing(12);
    button(ButtonClass, "ButtonClass", QStringLiteral("Cla&sse\u2026"), &TDlgProfiles::ButtonClassClick);
    pButtons->addStretch();
    button(ButtonClose, "ButtonClose", QStringLiteral("&Chiudi"), nullptr);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* pSchoolRow = new QHBoxLayout;
    pLayout->addLayout(pSchoolRow);
    auto* pSchoolLabel = new QLabel(QStringLiteral("&Autoscuola (sulle schede stampate):"), this);
    pSchoolLabel->setObjectName(QStringLiteral("LabelSchool"));
    EditSchool = new QLineEdit(this);
    EditSchool->setObjectName(QStringLiteral("EditSchool"));
    EditSchool->setAccessibleName(QStringLiteral("Autoscuola"));
    EditSchool->setMaxLength(120);
    pSchoolLabel->setBuddy(EditSchool);
    pSchoolRow->addWidget(pSchoolLabel);
    pSchoolRow->addWidget(EditSchool, 1);
    // This signal comes on Enter and also when the field loses the focus, so SetSchool may run
    // with an unchanged name and has to tolerate it.
    connect(EditSchool, &QLineEdit::editingFinished, this, [this] { SetSchool(EditSchool->text()); });
    ButtonUse->setDefault(true);
    // Moving the selection changes which buttons apply. Refresh blocks the list's signals while it
    // refills it, otherwise this connection would call it again from within.
    connect(ListProfiles, &QListWidget::currentRowChanged, this, [this] { Refresh(); });
    connect(ListProfiles, &QListWidget::itemActivated, this, [this] { RunGuarded([this] { ButtonUseClick(); }); });

    FileProfiles = new QAction(QStringLiteral("Pro&fili\u2026"), &Main);
    FileProfiles->setObjectName(QStringLiteral("FileProfiles"));
    // Both insertions go before FileExit, so the menu reads: profiles, separator, exit.
    Main.File->insertAction(Main.FileExit, FileProfiles);
    Main.File->insertSeparator(Main.FileExit);
    connect(FileProfiles, &QAction::triggered, this,
            [this]
            {
                RunGuarded(
                    [this]
                    {
                        // The profiles are listed anew at each opening, since another window may
                        // have added or removed some.
                        Refresh();
                        ShowModal(*this);
                    });
            });
}

void TDlgProfiles::SetSchool(const QString& Name)
{
    // Trims the ends and reduces inner runs of white space to one space: "  Scuola   Roma "
    // becomes "Scuola Roma".
    const QString name = Name.simplified();
    // Compared before the printer's copy is overwritten below, because School() reads that copy.
    const bool bChanged = name != School();
    if (EditSchool->text() != name)
        EditSchool->setText(name);
    if (m_Main.Printer)
        m_Main.Printer->School = name;
    if (bChanged && OnSchoolChanged)
        OnSchoolChanged(name);
}

QString TDlgProfiles::School() const
{
    return m_Main.Printer ? m_Main.Printer->School : EditSchool->text().simplified();
}

QStringList TDlgProfiles::Names() const
{
    QStringList names{m_MainName};
    for (const std::string& name : m_Profiles.Names())
        names.push_back(QString::fromStdString(name));
    return names;
}

std::filesystem::path TDlgProfiles::HistoryOf(const QString& Name) const
{
    // The first profile's path does not depend on its name, so renaming it never changes where its
    // history is found.
    return IsMain(Name) ? m_MainHistory : m_Profiles.HistoryOf(Utf8(Name));
}

// An empty name or the first profile's needs no switch, as the constructor already set that one as
// current. A missing profile is created only when bCreate is set; otherwise the current one stays,
// without a message.
void TDlgProfiles::Start(const QString& Name, bool bCreate)
{
    const QString name = Name.trimmed();
    if (name.isEmpty() || IsMain(name))
        return Refresh();
    if (!m_Profiles.Exists(Utf8(name)))
    {
        if (!bCreate)
            return Refresh();
        try
        {
            CreateProfile(name);
        }
        catch (const EFileError& e)
        {
            // A profile was asked for and cannot be had: the title says which one is used instead.
            m_bNameInTitle = true;
            Refresh();
            // The refusal is passed on with the name of the profile that stays in use added to it.
            throw EFileError(e.Message() + " Si usa il profilo \"" + Utf8(m_Current) + "\".");
        }
    }
    UseProfile(name);
}

void TDlgProfiles::CreateProfile(const QString& Name)
{
    const QString name = Name.trimmed();
    // m_Profiles is not told the first profile's name, so a clash with it has to be caught here.
    if (IsMain(name))
        throw EFileError("Esiste gi\u00E0 un profilo di nome \"" + Utf8(name) + "\".");
    m_Profiles.Create(Utf8(name));
    Refresh();
}

void TDlgProfiles::RenameProfile(const QString& From, const QString& To)
{
    const QString to = To.trimmed();
    if (to == From)
        return;
    // Check returns the reason for a refusal, or an empty string. It is called here because the
    // first profile's branch never reaches m_Profiles.
    if (const std::string why = TProfiles::Check(Utf8(to)); !why.empty())
        throw EFileError(why);
    if (Names().contains(to))
        throw EFileError("Esiste gi\u00E0 un profilo di nome \"" + Utf8(to) + "\".");
    if (IsMain(From))
    {
        // The first profile's history stays where it is: only the name it goes by changes.
        m_MainName = to;
        // After this assignment IsMain(From) is false, so the branch must be chosen before it.
        if (OnMainRenamed)
            OnMainRenamed(to);
    }
    else
    {
        // The history in use is closed while its folder moves, and opened again from there.
        const bool bInUse = m_Current == From;
        if (bInUse)
            m_Study.Reopen({});
        try
        {
            // RenameUsed also receives this window's mark on the profile, which is held in
            // m_pInUse.
            if (bInUse)
                m_Profiles.RenameUsed(Utf8(From), Utf8(to), m_pInUse);
            else
                m_Profiles.Rename(Utf8(From), Utf8(to));
        }
        catch (...)
        {
            // The old name is still the valid one after a failure, so recording resumes in the old
            // place. m_Current and the callbacks are untouched.
            if (bInUse)
                m_Study.Reopen(HistoryOf(From));
            throw;
        }
        if (bInUse)
            m_Study.Reopen(HistoryOf(to));
        if (OnRenamed)
            OnRenamed(From, to);
    }
    // Serves both branches: the first profile may also be the one in use.
    if (m_Current == From)
    {
        m_Current = to;
        if (OnUsed)
            OnUsed(to);
    }
    Refresh();
}

// Works in two questions: an offer to export, made only when there are answers to save, then the
// confirmation. Nothing is removed before the second Yes.
bool TDlgProfiles::DeleteProfile(const QString& Name)
{
    if (IsMain(Name) || Name == m_Current)
        throw EFileError("Il profilo \"" + Utf8(Name) + "\" \u00E8 " + (IsMain(Name) ? "il primo" : "in uso") +
                         ": non si pu\u00F2 eliminare.");
    // What is deleted cannot come back: a copy of the progress is offered first, as a sheet that
    // Importa i progressi… reads again.
    std::error_code error;
    QString unreadable;
    // With the error_code overload a failed lookup does not throw; it counts as no history, and
    // the export offer is skipped.
    if (std::filesystem::exists(HistoryOf(Name), error))
    {
        std::vector<TStudyLine> lines;
        try
        {
            lines = TStudyHistory(HistoryOf(Name), TStudyAccess::Read).Lines();
        }
        catch (const Exception& e)
        {
            // A history that cannot be read has nothing to copy, and must not keep its profile forever.
            unreadable = QString::fromStdString(e.Message());
        }
        if (!lines.empty())
        {
            TMessageBoxRequest offer;
            offer.Title = QStringLiteral("Brivola :");
            offer.Text = QStringLiteral("Il profilo \"%1\" ha %2 risposte nei suoi progressi. Esportarle prima in un "
                                        "foglio, da poter importare di nuovo?")
                             .arg(Name)
                             .arg(lines.size());
            offer.Icon = TMsgIcon::Information;
            offer.Buttons = TMsgButtons::YesNo;
            // No goes on to the confirmation below. Yes followed by an export that returns false
            // ends the command with the profile intact.
            if (ShowMessageBox(offer) == TMsgResult::Yes && !TStudyRecorder::ExportSheet(lines, Name, HistoryOf(Name)))
                return false;
        }
    }
    TMessageBoxRequest box;
    box.Title = QStringLiteral("Brivola :");
    box.Text = QStringLiteral("Eliminare il profilo \"%1\" con tutti i suoi progressi? Non si potr\u00E0 tornare "
                              "indietro.")
                   .arg(Name);
    if (!unreadable.isEmpty())
        box.Text +=
            QStringLiteral("\n\nI suoi progressi non si possono leggere, e quindi nemmeno esportare:\n") + unreadable;
    box.Icon = TMsgIcon::Warning;
    box.Buttons = TMsgButtons::YesNo;
    box.bDefaultNo = true;
    if (ShowMessageBox(box) != TMsgResult::Yes)
        return false;
    // OnDeleted comes after the removal, so a Remove that throws leaves the owner's settings for
    // this profile alone.
    m_Profiles.Remove(Utf8(Name));
    if (OnDeleted)
        OnDeleted(Name);
    Refresh();
    return true;
}

// Switches the recorder to another profile. Declining the question about an open quiz returns
// normally, so a caller learns of it only from Current(). Choosing the profile already in use
// reopens nothing and just repeats OnUsed and Refresh.
void TDlgProfiles::UseProfile(const QString& Name)
{
    if (!Names().contains(Name))
        throw EFileError("Il profilo \"" + Utf8(Name) + "\" non esiste.");
    if (Name != m_Current)
    {
        // The quiz on screen is the candidate's who answered it: scored and recorded in their
        // history first, when they agree; else the profile stays.
        const bool bQuizOnScreen = m_Main.HasQuizItems();
        if (bQuizOnScreen && m_Study.IsQuizOpen())
        {
            TMessageBoxRequest box;
            box.Title = QStringLiteral("Brivola :");
            box.Text = QStringLiteral("Il quiz in corso \u00E8 di \"%1\". Correggerlo ora e ricordarlo nei progressi "
                                      "di \"%1\" prima di passare a \"%2\"? Con No il profilo resta \"%1\".")
                           .arg(m_Current, Name);
            box.Icon = TMsgIcon::Warning;
            box.Buttons = TMsgButtons::YesNo;
            if (ShowMessageBox(box) != TMsgResult::Yes)
                return Refresh();
            // Must come before Reopen, or the answers would be recorded in the next candidate's
            // history.
            m_Main.ShowResults();
        }
        m_Current = Name;
        // The first profile needs no mark, because DeleteProfile always refuses it. For the others
        // the new mark is obtained before the assignment releases the old one.
        m_pInUse = IsMain(Name) ? nullptr : m_Profiles.Use(Utf8(Name));
        m_Study.Reopen(HistoryOf(Name));
        // Told before the new quiz, so that the quiz follows the new profile's settings.
        if (OnUsed)
            OnUsed(Name);
        // A new quiz for the new profile: the one on screen, and its results, are the other's.
        if (bQuizOnScreen)
        {
            // Puts the new name on the title, the printer and the recorder before the quiz starts.
            Refresh();
            m_Main.StartNewQuiz();
        }
        return Refresh();
    }
    if (OnUsed)
        OnUsed(Name);
    Refresh();
}

// Returns the text as typed, untrimmed and possibly empty; the commands trim and check it. The
// const_cast is there because a Qt parent must be non-const.
std::optional<QString> TDlgProfiles::AskName(const QString& Label, const QString& Initial) const
{
    QInputDialog dialog(const_cast<TDlgProfiles*>(this));
    dialog.setObjectName(QStringLiteral("DlgProfileName"));
    dialog.setWindowTitle(QStringLiteral("Brivola :  Profili"));
    dialog.setLabelText(Label);
    dialog.setTextValue(Initial);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annulla"));
    if (ShowModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString TDlgProfiles::Selected() const
{
    const QListWidgetItem* pItem = ListProfiles->currentItem();
    // The bare name is read from the item's data, since the visible text may carry a suffix: "Anna
    // (in uso)" gives "Anna".
    return pItem ? pItem->data(Qt::UserRole).toString() : QString();
}

void TDlgProfiles::ButtonNewClick()
{
    if (const std::optional<QString> name = AskName(QStringLiteral("Nome del nuovo profilo:"), QString()))
        CreateProfile(*name);
}

void TDlgProfiles::ButtonRenameClick()
{
    const QString from = Selected();
    if (from.isEmpty())
        return;
    if (const std::optional<QString> name = AskName(QStringLiteral("Nuovo nome del profilo \"%1\":").arg(from), from))
        RenameProfile(from, *name);
}

void TDlgProfiles::ButtonDeleteClick()
{
    if (const QString name = Selected(); !name.isEmpty())
        DeleteProfile(name);
}

void TDlgProfiles::ButtonUseClick()
{
    if (const QString name = Selected(); !name.isEmpty())
        UseProfile(name);
}

TClassReport TDlgProfiles::ClassReport(int64_t nAtMs) const
{
    if (!DataBanker || !DataBanker->HasRecords())
        throw EFileError("Aprire prima il database di domande su cui vedere la classe.");
    std::vector<TClassMember> members;
    // Keeps the order of Names(), first profile in front, and reads each history by path without
    // switching the recorder.
    for (const QString& name : Names())
        members.push_back({Utf8(name), HistoryOf(name)});
    return MakeClassReport(TFormProgress::ReadyBankOf(*DataBanker), members, nAtMs);
}

void TDlgProfiles::ButtonClassClick()
{
    TFormClass form(this, ClassReport(TStudyHistory::NowMs()), QFileInfo(FromPath(DataBanker->FileName())).fileName());
    ShowModal(form);
}

void TDlgProfiles::Refresh()
{
    // Remembered before the list is cleared; on the first call nothing is selected and the profile
    // in use is taken.
    const QString selected = Selected().isEmpty() ? m_Current : Selected();
    const QStringList names = Names();
    {
        const QSignalBlocker block(ListProfiles);
        ListProfiles->clear();
        for (const QString& name : names)
        {
            auto* pItem =
                new QListWidgetItem(name == m_Current ? name + QStringLiteral("  (in uso)") : name, ListProfiles);
            pItem->setData(Qt::UserRole, name);
        }
        // A selection that was deleted or renamed falls back to the profile in use. If that is
        // missing too, indexOf gives -1, no row is current and the three buttons below are
        // disabled.
        const qsizetype nAt = names.indexOf(names.contains(selected) ? selected : m_Current);
        ListProfiles->setCurrentRow(static_cast<int>(nAt));
    }
    const QString chosen = Selected();
    ButtonUse->setEnabled(!chosen.isEmpty() && chosen != m_Current);
    ButtonRename->setEnabled(!chosen.isEmpty());
    // Mirrors the refusals in DeleteProfile. Renaming has no such limit: the first profile and the
    // one in use can both be renamed.
    ButtonDelete->setEnabled(!chosen.isEmpty() && chosen != m_Current && !IsMain(chosen));
    // A computer of one candidate sees nothing of profiles.
    const bool bShared = names.size() > 1 || m_bNameInTitle;
    // With base title "Brivola" and profiles Principale and Anna, Anna in use gives "Brivola -
    // Anna". Building from m_BaseTitle keeps names from piling up over repeated calls.
    m_Main.setWindowTitle(bShared ? m_BaseTitle + QStringLiteral(" - ") + m_Current : m_BaseTitle);
    if (m_Main.Printer)
        m_Main.Printer->Candidate = bShared ? m_Current : QString();
    m_Study.Profile = bShared ? m_Current : QString();
}
