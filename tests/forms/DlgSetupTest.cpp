// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormsTestSupport.h"

#include "forms/TDlgSetup.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Fonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// Exercises the settings dialog through its real widgets: the tests type text, tick boxes and
// click buttons, then compare texts, enabled states, the dialog result and the getters. The
// fixture builds a fresh dialog for each test, along with a recorder that collects message boxes,
// so a test can check both that a complaint appeared and that none did. Most topic tests call
// FillTopics first, because a new dialog has an empty topic box. ShowDialog must come before mouse
// and key events and before visibility checks mean anything. The two control lists and
// ExpectEnabled give the tests a shared way to say which group a mode switches off.
class DlgSetupTest : public ::testing::Test
{
protected:
    TMessageBoxRecorder m_Boxes; // any box shown by accident is recorded, never left waiting for a person
    // The parent is null, so this pointer is the dialog's only owner. Being declared after the
    // recorder, the dialog is destroyed first, while the recorder still exists.
    std::unique_ptr<TDlgSetup> m_pDlg = std::make_unique<TDlgSetup>(nullptr);

    /// Fills the topic box the way the main window does after a load: four fixed entries, then the topics.
    void FillTopics()
    {
        // The tags do not follow the order of the entries: index 0 holds -2, index 2 holds -4, and
        // the real topics start at index 4 with tag 1. Tests that select by index and read back a
        // tag depend on this exact order.
        const std::vector<std::pair<QString, int>> entries = {{QStringLiteral("Tutti gli argomenti a caso"), -2},
                                                              {QStringLiteral("Tutti gli argomenti in ordine"), -1},
                                                              {QStringLiteral("Domande con figura a caso"), -4},
                                                              {QStringLiteral("Domande con figura in ordine"), -3},
                                                              {QStringLiteral("Segnaletica"), 1},
                                                              {QStringLiteral("Precedenze"), 2}};
        for (const auto& [text, nTag] : entries)
            m_pDlg->ComboBoxTopicId->addItem(text, nTag);
        m_pDlg->ComboBoxTopicId->setCurrentIndex(0);
        // A new dialog has its exam simulation box disabled. By the end of this helper the box is
        // usable, and the tests that click it rely on that.
        m_pDlg->EnableQuizControls(true);
    }

    /// The quiz-parameter controls that either mode disables.
    std::vector<QWidget*> TopicAndNumberControls() const
    {
        // The captions are listed with their fields, so a label left active beside a disabled
        // field fails too. The list does not suit the review mode, which keeps the question count
        // editable; the test for that mode checks its controls one by one.
        return {m_pDlg->ComboBoxTopicId, m_pDlg->EditQuizCount,      m_pDlg->EditQuizThreshold, m_pDlg->LabelTopic,
                m_pDlg->LabelQuizCount,  m_pDlg->LabelQuizThreshold, m_pDlg->LabelPercent};
    }

    std::vector<QWidget*> IndexFileControls() const
    {
        // These stay apart from the topic and number controls because the modes treat them
        // differently: the exam simulation disables them, while the index file mode leaves them
        // usable so that the path can be edited and the box unticked.
        return {m_pDlg->CheckBoxIndexFromFile, m_pDlg->EditIndexFile, m_pDlg->SpeedButtonFileOpen};
    }

    // A fatal assertion in a helper leaves only the helper, so when the window never appears the
    // failure is recorded but the calling test carries on.
    void ShowDialog()
    {
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
    }

    // Uses a non-fatal check for each control and prints its object name, so one run reports every
    // control of the list that is in the wrong state.
    static void ExpectEnabled(const std::vector<QWidget*>& Controls, bool bEnabled)
    {
        for (QWidget* pControl : Controls)
            EXPECT_EQ(pControl->isEnabled(), bEnabled) << pControl->objectName().toStdString();
    }
};

/// Sets the default locale for one test and restores the previous one.
class TLocaleScope
{
public:
    explicit TLocaleScope(const QLocale& Locale) { QLocale::setDefault(Locale); }
    ~TLocaleScope() { QLocale::setDefault(m_Previous); }
    // Copying is ruled out because each copy would restore the default locale in its own
    // destructor, at a moment the test did not choose.
    TLocaleScope(const TLocaleScope&) = delete;
    TLocaleScope& operator=(const TLocaleScope&) = delete;

private:
    // A default-constructed QLocale takes the default locale of that moment. Members are
    // initialised before the constructor body runs, so this holds the old default before
    // setDefault replaces it. Assigning the new default in an earlier initialiser would break the
    // restore.
    QLocale m_Previous;
};

// One expected control: how to find it, where it stands and what it says.
struct TControlLayout
{
    // The Qt object name, used as the key for findChild, so renaming an object in the dialog means
    // changing it here.
    const char* szName;
    // Measured from the dialog's own corner, even for controls drawn inside a group box. The
    // speech rate label at y 337 lies within the box that spans 312 to 388, so box and label are
    // placed as siblings.
    QRect Place;
    // Compared only for labels, buttons, check boxes and line edits. For frames, combo boxes and
    // group boxes it is left empty and not looked at.
    QString Text;
};

TEST_F(DlgSetupTest, CreationPlacesEveryControlWithItsTextAndName)
{
    // An ampersand in a text is part of what text() returns and marks the shortcut letter, so it
    // has to be written here as well. In the simulation caption the escape takes exactly four hex
    // digits, so the 7 after it is an ordinary character and the range reads from 1 to 7.
    const std::vector<TControlLayout> layout = {
        {"Bevel1", {8, 14, 399, 200}, {}},
        {"LabelTopic", {34, 25, 56, 13}, QStringLiteral("Argomenti :")},
        {"ComboBoxTopicId", {30, 41, 349, 21}, {}},
        {"CheckBoxIndexFromFile", {34, 72, 209, 17}, QStringLiteral("Carica da file gli indici delle domande :")},
        {"EditIndexFile", {30, 90, 349, 21}, {}},
        {"SpeedButtonFileOpen", {379, 90, 23, 22}, QStringLiteral("...")},
        {"LabelQuizCount", {34, 125, 143, 13}, QStringLiteral("Numero di domande per quiz :")},
        {"EditQuizCount", {181, 122, 48, 21}, QStringLiteral("20")},
        {"LabelQuizThreshold", {241, 125, 76, 13}, QStringLiteral("Soglia d'errore :")},
        {"EditQuizThreshold", {319, 122, 48, 21}, QStringLiteral("15")},
        {"LabelPercent", {368, 125, 11, 13}, QStringLiteral("%")},
        {"CheckBoxCorrectInstantly", {34, 156, 123, 17}, QStringLiteral("&Corregge Subito")},
        {"CheckBoxAutoScroll", {146, 156, 97, 17}, QStringLiteral("&Autoscorrimento")},
        {"CheckBoxExamSimulation",
         {34, 176, 340, 17},
         QStringLiteral("&Simulazione d'Esame (20 domande dagli argomenti 1\u20137)")},
        {"ButtonOk", {413, 29, 75, 25}, QStringLiteral("&Ok")},
        {"ButtonCancel", {413, 60, 75, 25}, QStringLiteral("Annulla")},
        // The review, in today's exam's frame.
        {"CheckBoxReview", {34, 280, 340, 17}, QStringLiteral("Ripasso (le affermazioni da ripassare oggi)")},
        {"CheckBoxDsa", {245, 256, 140, 17}, QStringLiteral("Candidato con &DSA")},
        // Reading aloud, in a block of its own below the quiz parameters.
        {"GroupBoxReading", {8, 312, 399, 76}, {}},
        {"LabelSpeechRate", {34, 337, 52, 13}, QStringLiteral("Velocit\u00E0 :")},
        {"ComboBoxSpeechRate", {90, 333, 120, 21}, {}},
        {"CheckBoxReadOnArrival", {34, 362, 240, 17}, QStringLiteral("&Leggi ogni domanda quando arriva")},
        // The study history, at the foot.
        {"GroupBoxProgress", {8, 398, 399, 52}, {}},
        {"CheckBoxRemember", {34, 422, 170, 17}, QStringLiteral("&Ricorda i miei progressi")},
        {"ButtonClearProgress", {226, 418, 150, 25}, QStringLiteral("Cancella i progressi\u2026")},
    };
    for (const auto& control : layout)
    {
        SCOPED_TRACE(control.szName);
        auto* pWidget = m_pDlg->findChild<QWidget*>(QString::fromLatin1(control.szName));
        // Fatal on purpose, since the pointer is dereferenced just below. A missing control
        // therefore ends the test, and the trace names it.
        ASSERT_NE(pWidget, nullptr);
        // A caption may be wider than laid out where the font draws it wider; all else is exact.
        const bool bCaption = qobject_cast<QLabel*>(pWidget) != nullptr || qobject_cast<QCheckBox*>(pWidget) != nullptr;
        EXPECT_EQ(pWidget->pos(), control.Place.topLeft());
        EXPECT_EQ(pWidget->height(), control.Place.height());
        if (bCaption)
        {
            // The laid out width is a minimum here. The quiz count label, for example, is given
            // 143 pixels; with a font that needs 150 it may be 150 wide, but 143 would then fail
            // the next check as clipped.
            EXPECT_GE(pWidget->width(), control.Place.width());
            EXPECT_GE(pWidget->width(), pWidget->sizeHint().width()) << "caption clipped";
        }
        else
        {
            EXPECT_EQ(pWidget->width(), control.Place.width());
        }
        // Required of every row, including plain frames and labels, so a control added to the
        // table needs an accessible name too.
        EXPECT_FALSE(pWidget->accessibleName().isEmpty());
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
        {
            EXPECT_EQ(pLabel->text(), control.Text);
        }
        else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
        {
            // Check boxes and the tool button arrive here as well, because both derive from
            // QAbstractButton.
            EXPECT_EQ(pButton->text(), control.Text);
        }
        else if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
        {
            // The index path row expects a null string while the field may return an empty one.
            // Qt's comparison treats the two as equal.
            EXPECT_EQ(pEdit->text(), control.Text);
        }
    }

    EXPECT_EQ(m_pDlg->windowTitle(), QStringLiteral("Brivola :  Impostazione delle preferenze"));
    // Grown by today's exam's frame (with the review), the reading block and the progress block below,
    // and by the simulation's own line.
    EXPECT_EQ(m_pDlg->size(), QSize(504, 458));
    // Equal minimum and maximum sizes mean the window cannot be resized, which is what lets the
    // layout use absolute positions.
    EXPECT_EQ(m_pDlg->minimumSize(), m_pDlg->maximumSize());
    EXPECT_EQ(m_pDlg->font().pixelSize(), 11);
    EXPECT_EQ(m_pDlg->Bevel1->frameShape(), QFrame::Box);
    EXPECT_EQ(m_pDlg->Bevel1->frameShadow(), QFrame::Sunken);
    EXPECT_FALSE(m_pDlg->ComboBoxTopicId->isEditable());
    EXPECT_EQ(m_pDlg->ComboBoxTopicId->maxVisibleItems(), 16);
    // A default or auto-default button would be pressed by Enter anywhere in a QDialog. Keeping
    // both off is part of what lets Enter in a number field check the count without closing the
    // dialog.
    EXPECT_FALSE(m_pDlg->ButtonOk->isDefault());
    EXPECT_FALSE(m_pDlg->ButtonOk->autoDefault());
    // These are the values the file chooser test later expects to find in the request, so the two
    // tests change together.
    EXPECT_EQ(m_pDlg->OpenDialog.Filter, QStringLiteral("Database Indices|*.txt"));
    EXPECT_EQ(m_pDlg->OpenDialog.DefaultExt, QStringLiteral("*.txt"));
    EXPECT_FALSE(m_pDlg->OpenDialog.bSave);
}

TEST_F(DlgSetupTest, CaptionsEndBeforeTheirNeighbours)
{
    if (!RegisterAppFonts())
        GTEST_SKIP() << "the layout is drawn for Tahoma, which this system lacks";
    // Each pair stands on one row: the caption's text must end before the next control begins.
    const std::vector<std::pair<QWidget*, QWidget*>> rows = {
        {m_pDlg->LabelQuizCount, m_pDlg->EditQuizCount},
        {m_pDlg->LabelQuizThreshold, m_pDlg->EditQuizThreshold},
        {m_pDlg->CheckBoxCorrectInstantly, m_pDlg->CheckBoxAutoScroll},
        {m_pDlg->LabelSpeechRate, m_pDlg->ComboBoxSpeechRate},
    };
    // Uses the size hint, the room the text needs, and not the current width. The quiz count label
    // starts at 34 and its field at 181, so the caption may need at most 147 pixels.
    for (const auto& [pCaption, pNext] : rows)
        EXPECT_LE(pCaption->x() + pCaption->sizeHint().width(), pNext->x()) << pCaption->objectName().toStdString();
    // These two have no neighbour to their right, so the frame is the limit. QRect::right() is
    // left plus width minus one, here 8 + 399 - 1 = 406, which leaves the percent sign at 368 up
    // to 38 pixels. The casts give the braced list a single element type.
    for (QWidget* pCaption :
         {static_cast<QWidget*>(m_pDlg->LabelPercent), static_cast<QWidget*>(m_pDlg->CheckBoxExamSimulation)})
        EXPECT_LE(pCaption->x() + pCaption->sizeHint().width(), m_pDlg->Bevel1->geometry().right())
            << pCaption->objectName().toStdString();
    EXPECT_LE(m_pDlg->CheckBoxReadOnArrival->x() + m_pDlg->CheckBoxReadOnArrival->sizeHint().width(),
              m_pDlg->GroupBoxReading->geometry().right());
    // The right edge is the last pixel that belongs to the minutes field, so the comparison has to
    // be strict for the two not to share a column.
    EXPECT_GT(m_pDlg->CheckBoxDsa->x(), m_pDlg->EditExamMinutes->geometry().right());
    EXPECT_LE(m_pDlg->CheckBoxDsa->x() + m_pDlg->CheckBoxDsa->sizeHint().width(), m_pDlg->Bevel2->geometry().right());
}

// Pins the state before any bank is loaded, which is also the state most tests start from.
TEST_F(DlgSetupTest, CreationStateHasDefaultValuesAndOnlyTheExamBoxDisabled)
{
    EXPECT_EQ(m_pDlg->m_nMaxQuizCount, 20);
    EXPECT_TRUE(m_pDlg->m_IndexFileName.isEmpty());
    EXPECT_EQ(m_pDlg->EditIndexFile->text(), QString());
    EXPECT_EQ(m_pDlg->ComboBoxTopicId->count(), 0);
    // With nothing selected the selector is 0, a value that none of the entries added by
    // FillTopics uses as a tag.
    EXPECT_EQ(m_pDlg->GetTopicSelector(), 0);
    EXPECT_EQ(m_pDlg->GetQuizCount(), 20);
    EXPECT_FALSE(m_pDlg->IsExamSimulation());
    EXPECT_FALSE(m_pDlg->IsIndexFromFile());
    EXPECT_FALSE(m_pDlg->IsCorrectInstantly());
    EXPECT_FALSE(m_pDlg->IsAutoScroll());
    EXPECT_FALSE(m_pDlg->CheckBoxIndexFromFile->isChecked());
    // The one quiz control that starts disabled; everything else can be used at once.
    EXPECT_FALSE(m_pDlg->CheckBoxExamSimulation->isEnabled());
    ExpectEnabled(TopicAndNumberControls(), true);
    ExpectEnabled(IndexFileControls(), true);
    ExpectEnabled({m_pDlg->CheckBoxCorrectInstantly, m_pDlg->CheckBoxAutoScroll, m_pDlg->ButtonOk}, true);
    EXPECT_FALSE(m_pDlg->isVisible());
}

TEST_F(DlgSetupTest, TabFollowsTheLayoutAndEndsOnOkThenAnnulla)
{
    FillTopics();
    // A control added below the others takes its turn by where it stands.
    auto* pAdded = new QCheckBox(QStringLiteral("Aggiunta"), m_pDlg.get());
    // Placed at y 200, just below the simulation box at 176 and above the review box at 280. It is
    // created last, so an order based on creation would put it after Annulla, and only an order
    // based on position puts it where the list expects it.
    pAdded->setGeometry(250, 200, 120, 17);
    QWidget* pCancel = m_pDlg->findChild<QPushButton*>(QStringLiteral("ButtonCancel"));
    ASSERT_NE(pCancel, nullptr);
    ShowDialog();
    // Focus and key events need an active window, and focusWidget() may be null without one, so
    // the test waits for activation before it reads the focus.
    QApplication::setActiveWindow(m_pDlg.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pDlg.get()));

    // Top to bottom, left to right, each check box before the field it enables; then OK and Annulla, and
    // round again.
    const std::vector<QWidget*> expected = {m_pDlg->ComboBoxTopicId,
                                            m_pDlg->CheckBoxIndexFromFile,
                                            m_pDlg->EditIndexFile,
                                            m_pDlg->EditQuizCount,
                                            m_pDlg->EditQuizThreshold,
                                            m_pDlg->CheckBoxCorrectInstantly,
                                            m_pDlg->CheckBoxAutoScroll,
                                            m_pDlg->CheckBoxExamSimulation,
                                            pAdded,
                                            m_pDlg->CheckBoxTodaysExam,
                                            m_pDlg->CheckBoxDsa,
                                            m_pDlg->CheckBoxReview,
                                            m_pDlg->ComboBoxSpeechRate,
                                            m_pDlg->CheckBoxReadOnArrival,
                                            m_pDlg->CheckBoxRemember,
                                            m_pDlg->ButtonClearProgress,
                                            m_pDlg->ButtonOk,
                                            pCancel,
                                            m_pDlg->ComboBoxTopicId};
    // Controls that are off the Tab path are missing from the list. The minutes field is disabled
    // while today's exam is not ticked, and the button that opens the file chooser is not a Tab
    // stop.
    EXPECT_EQ(QApplication::focusWidget(), expected.front()); // where the dialog opens
    std::vector<QWidget*> visited = {QApplication::focusWidget()};
    // Starts at 1 because the first entry is where the focus already stood. The 19 entries take 18
    // presses, the last of which goes from Annulla back to the topic box.
    for (std::size_t i = 1; i < expected.size(); ++i)
    {
        // Each key goes to whatever has the focus at that moment, so a wrong step shows in all the
        // later entries as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    // Comparing the whole walk at once shows every misplaced stop together, not just the first.
    EXPECT_EQ(visited, expected);
    // Shift+Tab walks back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // The walk ended on the topic box, the first stop, so one step back has to wrap round to the
    // last.
    EXPECT_EQ(QApplication::focusWidget(), pCancel);
}

TEST_F(DlgSetupTest, OpensCentredOnTheScreen)
{
    QWidget owner;
    // A small owner in the corner tells the two kinds of centring apart: a dialog centred on it
    // would sit near 50, 50, far from the middle of the screen.
    owner.setGeometry(0, 0, 100, 100);
    // Declared after its owner so that it is destroyed first and leaves the owner's list of
    // children. In the other order the owner would try to delete an object on the stack.
    TDlgSetup dlg(&owner);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QPoint centre = dlg.screen()->availableGeometry().center();
    // Horizontal and vertical offsets are added together, and a sum of 2 leaves room for the
    // rounding of halved sizes.
    EXPECT_LE((dlg.frameGeometry().center() - centre).manhattanLength(), 2);
    dlg.hide();
}

// One round of the range check: the maximum in force, the text typed and the text the field must
// show after Ok.
struct TValidationCase
{
    int nMax;
    QString Typed;
    QString Expected;
};

TEST_F(DlgSetupTest, OkClampsTheCountBetweenTenAndTheMaximumAndCloses)
{
    // The last two rows cover a maximum below ten, where only one limit is applied. With a maximum
    // of 5, typing 7 exceeds it and gives 5, which is not raised again; typing 3 does not exceed
    // it but is under ten, and gives 10.
    const std::vector<TValidationCase> cases = {
        {100, QStringLiteral("5"), QStringLiteral("10")},  {100, QStringLiteral("500"), QStringLiteral("100")},
        {100, QStringLiteral("10"), QStringLiteral("10")}, {100, QStringLiteral("100"), QStringLiteral("100")},
        {100, QStringLiteral("42"), QStringLiteral("42")}, {100, QStringLiteral("-3"), QStringLiteral("10")},
        {5, QStringLiteral("7"), QStringLiteral("5")},     {5, QStringLiteral("3"), QStringLiteral("10")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("max %1, typed '%2'").arg(c.nMax).arg(c.Typed).toStdString());
        m_pDlg->SetMaxQuizCount(c.nMax);
        m_pDlg->EditQuizCount->setText(c.Typed);
        // The same dialog is accepted in every round, so the result is set back first. Otherwise
        // the check for Accepted could pass on the value left by the round before.
        m_pDlg->setResult(QDialog::Rejected);
        ShowDialog();
        QTest::mouseClick(m_pDlg->ButtonOk, Qt::LeftButton);
        EXPECT_EQ(m_pDlg->EditQuizCount->text(), c.Expected);
        EXPECT_FALSE(m_pDlg->isVisible());
        EXPECT_EQ(m_pDlg->result(), QDialog::Accepted);
    }
    // A number out of range is corrected silently; a message is kept for text that is no whole
    // number.
    EXPECT_TRUE(m_Boxes.Boxes.empty());
}

// Text that cannot be read as a whole number is handled differently from a number out of range: Ok
// refuses to close, shows one error and leads back to the field.
TEST_F(DlgSetupTest, OkWithAFieldThatIsNoWholeNumberStaysOpenOnItSayingWhatItNeeds)
{
    FillTopics();
    m_pDlg->SetMaxQuizCount(100);
    m_pDlg->CheckBoxTodaysExam->setChecked(true);
    m_pDlg->CheckBoxTodaysExam->setChecked(false);
    QApplication::setActiveWindow(m_pDlg.get());
    // Each field comes with the mode in which it can be reached: the minutes only while today's
    // exam is ticked, the count only while it is not. The caption is the start of the message that
    // names the field.
    struct
    {
        QLineEdit* pEdit;
        bool bTodaysExam;
        const char* szCaption;
    } fields[] = {{m_pDlg->EditExamMinutes, true, "Minuti a disposizione: "},
                  {m_pDlg->EditQuizCount, false, "Numero di domande per quiz: "}};
    for (const auto& f : fields)
        for (const QString& typed :
             {QStringLiteral("abc"), QStringLiteral("2147483648"), QStringLiteral("12,5"), QStringLiteral("")})
        {
            // The four texts fail for different reasons: letters, a number one above the largest
            // 32-bit signed value, a decimal, and nothing at all.
            SCOPED_TRACE(f.szCaption + typed.toStdString());
            // The recorder keeps adding to its list, so it is emptied for each text; the check for
            // exactly one box would otherwise count earlier rounds.
            m_Boxes.Boxes.clear();
            m_pDlg->CheckBoxTodaysExam->setChecked(f.bTodaysExam);
            ShowDialog();
            QApplication::setActiveWindow(m_pDlg.get());
            f.pEdit->setText(typed);
            QTest::mouseClick(m_pDlg->ButtonOk, Qt::LeftButton);
            ASSERT_EQ(m_Boxes.Boxes.size(), 1u);
            const TMessageBoxRequest& box = m_Boxes.Boxes.front();
            EXPECT_EQ(box.Icon, TMsgIcon::Error);
            EXPECT_TRUE(box.Text.startsWith(QString::fromUtf8(f.szCaption))) << box.Text.toStdString();
            // The message quotes what was typed, so the empty text must show up as two adjacent
            // quotes.
            EXPECT_TRUE(box.Text.contains(QStringLiteral("'%1'").arg(typed))) << box.Text.toStdString();
            // The minutes have a fixed range, while the upper limit for the count is the maximum
            // of 100 set at the top of the test.
            EXPECT_TRUE(box.Text.endsWith(f.bTodaysExam ? QStringLiteral("Scrivere un numero intero da 1 a 999.")
                                                        : QStringLiteral("Scrivere un numero intero da 10 a 100.")))
                << box.Text.toStdString();
            // Open, on the field, with what was typed there to mend.
            EXPECT_TRUE(m_pDlg->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), f.pEdit);
            EXPECT_EQ(f.pEdit->text(), typed);
            // Selecting the whole text lets the next keystroke replace it. For the empty text both
            // sides are empty.
            EXPECT_EQ(f.pEdit->selectedText(), typed);
            // 40 lies in both ranges, 1 to 999 and 10 to 100, so the same repair works for either
            // field and Ok must now close.
            f.pEdit->setText(QStringLiteral("40"));
            QTest::mouseClick(m_pDlg->ButtonOk, Qt::LeftButton);
            EXPECT_FALSE(m_pDlg->isVisible());
            EXPECT_EQ(m_pDlg->result(), QDialog::Accepted);
        }
    // A field the candidate cannot reach, left bad by a mode ticked after it, gets its default back.
    m_pDlg->CheckBoxTodaysExam->setChecked(false);
    // With today's exam unticked this field is disabled. An error that pointed here would ask for
    // a repair nobody could make, so Ok puts 20 back and closes without a message.
    m_pDlg->EditExamMinutes->setText(QStringLiteral("abc"));
    m_Boxes.Boxes.clear();
    ShowDialog();
    QTest::mouseClick(m_pDlg->ButtonOk, Qt::LeftButton);
    EXPECT_FALSE(m_pDlg->isVisible());
    EXPECT_TRUE(m_Boxes.Boxes.empty());
    EXPECT_EQ(m_pDlg->EditExamMinutes->text(), QStringLiteral("20"));
}

TEST_F(DlgSetupTest, AnnullaEscAndTheCloseBoxLeaveTheSettingsAsTheyWere)
{
    FillTopics();
    // Set before the dialog is shown, because these are the values in force when it opens and
    // therefore the ones that leaving without Ok must bring back.
    m_pDlg->EditExamMinutes->setText(QStringLiteral("40"));
    m_pDlg->ComboBoxTopicId->setCurrentIndex(5);
    m_pDlg->CheckBoxCorrectInstantly->setChecked(true);
    // What each control holds, as the candidate sees it.
    auto shown = [&]
    {
        // Reads the widgets themselves by type, not through the dialog's getters, so a control
        // that the restore forgets shows up even if no getter covers it. Controls added later are
        // included without a change here.
        QStringList texts;
        for (QLineEdit* pEdit : m_pDlg->findChildren<QLineEdit*>())
            texts << pEdit->objectName() + QLatin1Char('=') + pEdit->text();
        for (QCheckBox* pBox : m_pDlg->findChildren<QCheckBox*>())
            texts << pBox->objectName() + QLatin1Char('=') + (pBox->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
        for (QComboBox* pCombo : m_pDlg->findChildren<QComboBox*>())
            texts << pCombo->objectName() + QLatin1Char('=') + pCombo->currentText();
        return texts.join(QLatin1Char(' ')).toStdString();
    };
    const std::string before = shown();
    auto* pCancel = m_pDlg->findChild<QPushButton*>(QStringLiteral("ButtonCancel"));
    ASSERT_NE(pCancel, nullptr);
    EXPECT_EQ(pCancel->text(), QStringLiteral("Annulla"));
    EXPECT_FALSE(pCancel->isDefault() || pCancel->autoDefault());
    // The three ways out without Ok. Each must end in the same restore, so they run through one
    // loop with the same checks.
    const std::function<void()> closers[] = {[&] { QTest::mouseClick(pCancel, Qt::LeftButton); },
                                             [&] { QTest::keyClick(m_pDlg.get(), Qt::Key_Escape); },
                                             [&] { m_pDlg->close(); }};
    for (const auto& closeIt : closers)
    {
        // Each round opens the dialog again in the state the previous round restored, so all
        // rounds can be compared with the one snapshot taken before the loop.
        ShowDialog();
        // Every kind of change: a mode with its rules, texts, boxes, the topic, the reading.
        m_pDlg->CheckBoxExamSimulation->setChecked(true);
        m_pDlg->CheckBoxTodaysExam->setChecked(true);
        // Unreadable text must not hold up a cancel, so no message may appear; the check after the
        // loop confirms it for all three ways out.
        m_pDlg->EditExamMinutes->setText(QStringLiteral("abc"));
        m_pDlg->EditQuizThreshold->setText(QStringLiteral("30"));
        m_pDlg->CheckBoxAutoScroll->setChecked(true);
        m_pDlg->ComboBoxSpeechRate->setCurrentIndex(2);
        m_pDlg->CheckBoxReadOnArrival->setChecked(true);
        closeIt();
        EXPECT_FALSE(m_pDlg->isVisible());
        EXPECT_EQ(m_pDlg->result(), QDialog::Rejected);
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(m_pDlg->ComboBoxTopicId->currentIndex(), 5);
        EXPECT_FALSE(m_pDlg->IsTodaysExam());
        // Restoring texts and ticks is not enough. The modes ticked above disabled these controls,
        // so the enabled states have to follow the restored ticks.
        ExpectEnabled(TopicAndNumberControls(), true);
        EXPECT_FALSE(m_pDlg->EditExamMinutes->isEnabled());
        EXPECT_TRUE(m_pDlg->CheckBoxCorrectInstantly->isEnabled());
    }
    EXPECT_TRUE(m_Boxes.Boxes.empty());
    // Ok keeps the changes.
    ShowDialog();
    m_pDlg->CheckBoxAutoScroll->setChecked(true);
    QTest::mouseClick(m_pDlg->ButtonOk, Qt::LeftButton);
    // The counterpart to the loop: the same kind of change survives when the dialog is left
    // through Ok.
    EXPECT_TRUE(m_pDlg->IsAutoScroll());
}

// The settings as one value: each way of composing written into the dialog reads back as written,
// with its rules run; Ok hands the edited value back, Annulla hands nothing and puts the value back.
TEST_F(DlgSetupTest, TheSettingsValueGoesInReadsBackAndOkHandsItBack)
{
    FillTopics();
    m_pDlg->CheckBoxExamSimulation->setEnabled(true);
    // Topics comes first and again last, so it is tested both from a new dialog and on the way
    // back from a mode that had disabled the topic box.
    for (const TQuizMode mode : {TQuizMode::Topics, TQuizMode::IndexFile, TQuizMode::ExamSimulation,
                                 TQuizMode::TodaysExam, TQuizMode::Review, TQuizMode::Topics})
    {
        // Starts from the current values, so settings this test does not name keep what the dialog
        // holds and do not fall back to a blank structure.
        TSetupValues v = m_pDlg->Values();
        v.Mode = mode;
        // The other modes move the topic box to its first entry, whose tag is -2, so only Topics
        // can keep a selector of 2 and read it back.
        v.nTopicSelector = mode == TQuizMode::Topics ? 2 : -2;
        v.IndexFile = QStringLiteral("errori.txt");
        v.nQuizCount = 12;
        v.nExamMinutes = 35;
        // True for one mode only, so the flag has to change in both directions during the loop.
        v.bAutoScroll = mode == TQuizMode::Review;
        m_pDlg->SetValues(v);
        const TSetupValues back = m_pDlg->Values();
        EXPECT_EQ(back.Mode, mode) << static_cast<int>(mode);
        EXPECT_EQ(back.nTopicSelector, v.nTopicSelector) << static_cast<int>(mode);
        EXPECT_EQ(back.IndexFile, v.IndexFile);
        EXPECT_EQ(back.nExamMinutes, v.nExamMinutes);
        // Holds for the exam simulation too. Ticking that box by hand puts 10 in the field, but
        // values written as a whole must come back as written, so the count has to survive the
        // rule the tick runs.
        EXPECT_EQ(back.nQuizCount, 12);
        EXPECT_EQ(back.bAutoScroll, v.bAutoScroll);
        // One way at a time, and the controls follow it.
        int nTicked = 0;
        // Plain topics have no box of their own; that mode is the state in which none of these
        // four is ticked.
        for (QCheckBox* pBox : {m_pDlg->CheckBoxIndexFromFile, m_pDlg->CheckBoxExamSimulation,
                                m_pDlg->CheckBoxTodaysExam, m_pDlg->CheckBoxReview})
            nTicked += pBox->isChecked() ? 1 : 0;
        EXPECT_EQ(nTicked, mode == TQuizMode::Topics ? 0 : 1) << static_cast<int>(mode);
        EXPECT_EQ(m_pDlg->ComboBoxTopicId->isEnabled(), mode == TQuizMode::Topics) << static_cast<int>(mode);
        EXPECT_EQ(m_pDlg->EditExamMinutes->isEnabled(), mode == TQuizMode::TodaysExam) << static_cast<int>(mode);
        // Review takes its questions without a topic but still needs to know how many, so the
        // count stays editable there while the topic box does not.
        EXPECT_EQ(m_pDlg->EditQuizCount->isEnabled(), mode == TQuizMode::Topics || mode == TQuizMode::Review)
            << static_cast<int>(mode);
    }

    // Collects every hand-over, which lets the test tell no signal, one signal and a repeated
    // signal apart.
    std::vector<TSetupValues> handed;
    QObject::connect(m_pDlg.get(), &TDlgSetup::SettingsAccepted,
                     [&](const TSetupValues& Values) { handed.push_back(Values); });
    const TSetupValues opened = m_pDlg->Values();
    ShowDialog();
    m_pDlg->CheckBoxReview->setChecked(true);
    m_pDlg->EditQuizThreshold->setText(QStringLiteral("25"));
    QTest::mouseClick(m_pDlg->findChild<QPushButton*>(QStringLiteral("ButtonCancel")), Qt::LeftButton);
    EXPECT_TRUE(handed.empty()) << "Annulla hands nothing back";
    // Compares the complete value, so any setting that Annulla failed to put back is caught, not
    // just the two changed above.
    EXPECT_TRUE(m_pDlg->Values() == opened);

    ShowDialog();
    m_pDlg->CheckBoxReview->setChecked(true);
    m_pDlg->EditQuizThreshold->setText(QStringLiteral("25"));
    QTest::mouseClick(m_pDlg->ButtonOk, Qt::LeftButton);
    // Ok must hand the settings over exactly once.
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].Mode, TQuizMode::Review);
    EXPECT_EQ(handed[0].Threshold, QStringLiteral("25"));
    EXPECT_TRUE(handed[0] == m_pDlg->Values());
    // And the controls still say what is in force: the next read sees the change.
    EXPECT_TRUE(m_pDlg->IsReview());
    // The pass mark is the remainder of the threshold just accepted: 100 - 25 = 75.
    EXPECT_EQ(m_pDlg->GetPassPercent(), 75.0L);
}

TEST_F(DlgSetupTest, TodaysExamLineNamesTheMinutesTyped)
{
    // The number in the caption is kept within 1 and 999, so 5000 reads as 999 and 0 as 1, with
    // the singular word for 1. The order matters: the text without a number must follow the row
    // for 0, because it expects the caption that row left behind.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("40"), QStringLiteral("40 minuti")},    {QStringLiteral("1"), QStringLiteral("1 minuto")},
        {QStringLiteral("5000"), QStringLiteral("999 minuti")}, {QStringLiteral("0"), QStringLiteral("1 minuto")},
        {QStringLiteral("abc"), QStringLiteral("1 minuto")}, // no number: the last one stays
        {QStringLiteral(" 25 "), QStringLiteral("25 minuti")},
    };
    for (const auto& [typed, minutes] : cases)
    {
        m_pDlg->EditExamMinutes->setText(typed);
        EXPECT_EQ(m_pDlg->CheckBoxTodaysExam->text(),
                  QStringLiteral("Esame di oggi (30 affermazioni, %1, al massimo 3 errori)").arg(minutes))
            << typed.toStdString();
        // The whole line shows.
        EXPECT_GE(m_pDlg->CheckBoxTodaysExam->width(), m_pDlg->CheckBoxTodaysExam->sizeHint().width());
    }
}

// Enter acts as a check of the count, never as Ok. Both number fields share this, and the
// threshold's own text plays no part in it.
TEST_F(DlgSetupTest, EnterInEitherNumberFieldValidatesTheCountAndKeepsTheDialogOpen)
{
    m_pDlg->SetMaxQuizCount(100);
    ShowDialog();

    m_pDlg->EditQuizCount->setText(QStringLiteral("500"));
    m_pDlg->EditQuizCount->setFocus();
    // 500 is above the maximum of 100 set at the start, so Enter brings it down just as Ok would,
    // but the dialog stays.
    QTest::keyClick(m_pDlg->EditQuizCount, Qt::Key_Return);
    EXPECT_EQ(m_pDlg->EditQuizCount->text(), QStringLiteral("100"));
    EXPECT_TRUE(m_pDlg->isVisible());

    // The threshold is never validated: Enter there checks the count only.
    m_pDlg->EditQuizCount->setText(QStringLiteral("5"));
    m_pDlg->EditQuizThreshold->setText(QStringLiteral("abc"));
    m_pDlg->EditQuizThreshold->setFocus();
    // Uses the keypad key together with Shift, so the handling must recognise both Enter keys and
    // must not depend on modifiers.
    QTest::keyClick(m_pDlg->EditQuizThreshold, Qt::Key_Enter, Qt::ShiftModifier);
    EXPECT_EQ(m_pDlg->EditQuizCount->text(), QStringLiteral("10"));
    EXPECT_EQ(m_pDlg->EditQuizThreshold->text(), QStringLiteral("abc"));
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_TRUE(m_Boxes.Boxes.empty());
    // The unreadable threshold passed Enter without complaint; it is only noticed when a caller
    // asks for the number, and then by an exception.
    EXPECT_THROW(m_pDlg->GetPassPercent(), EConvertError);

    // A bad count met by Enter is reported the same way, and the dialog still stays.
    m_pDlg->EditQuizCount->setText(QStringLiteral("x1"));
    QTest::keyClick(m_pDlg->EditQuizCount, Qt::Key_Return);
    ASSERT_EQ(m_Boxes.Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes.Boxes.front().Title, QStringLiteral("Error: "));
    EXPECT_TRUE(m_pDlg->isVisible());

    // Other keys still reach the edit.
    m_pDlg->EditQuizCount->setText(QStringLiteral("3"));
    // The cursor goes behind the 3, so the typed 4 must be appended and give 34.
    m_pDlg->EditQuizCount->setCursorPosition(1);
    QTest::keyClick(m_pDlg->EditQuizCount, Qt::Key_4);
    EXPECT_EQ(m_pDlg->EditQuizCount->text(), QStringLiteral("34"));
}

TEST_F(DlgSetupTest, ClosingWithTheCloseBoxHidesWithoutValidating)
{
    // 5 is below the minimum of ten, so any validation on the way out would turn it into 10. It is
    // set before the dialog opens, which makes it the value that closing restores.
    m_pDlg->EditQuizCount->setText(QStringLiteral("5"));
    ShowDialog();
    m_pDlg->close();
    EXPECT_FALSE(m_pDlg->isVisible());
    EXPECT_EQ(m_pDlg->EditQuizCount->text(), QStringLiteral("5"));
    EXPECT_TRUE(m_Boxes.Boxes.empty());
}

TEST_F(DlgSetupTest, ExamSimulationFixesTheParametersAndDisablesTheQuizControls)
{
    FillTopics();
    ShowDialog();
    // The topic, count, threshold and instant correction are all set to something the simulation
    // does not use, so each check after the click proves a real change.
    m_pDlg->ComboBoxTopicId->setCurrentIndex(4);
    m_pDlg->EditQuizCount->setText(QStringLiteral("30"));
    m_pDlg->EditQuizThreshold->setText(QStringLiteral("20"));
    m_pDlg->CheckBoxCorrectInstantly->setChecked(true);
    m_pDlg->CheckBoxAutoScroll->setChecked(true);

    QTest::mouseClick(m_pDlg->CheckBoxExamSimulation, Qt::LeftButton);
    ASSERT_TRUE(m_pDlg->IsExamSimulation());
    EXPECT_EQ(m_pDlg->EditQuizCount->text(), QStringLiteral("10"));
    EXPECT_EQ(m_pDlg->EditQuizThreshold->text(), QStringLiteral("15"));
    EXPECT_FALSE(m_pDlg->IsCorrectInstantly());
    // Automatic scrolling is not one of the fixed parameters: the tick made above must survive and
    // its box stays usable.
    EXPECT_TRUE(m_pDlg->IsAutoScroll());
    EXPECT_EQ(m_pDlg->ComboBoxTopicId->currentIndex(), 0);
    // The selection falls back to the first entry, whose tag is -2, the random choice from all
    // topics.
    EXPECT_EQ(m_pDlg->GetTopicSelector(), -2);
    ExpectEnabled(TopicAndNumberControls(), false);
    ExpectEnabled(IndexFileControls(), false);
    EXPECT_FALSE(m_pDlg->CheckBoxCorrectInstantly->isEnabled());
    ExpectEnabled({m_pDlg->CheckBoxExamSimulation, m_pDlg->CheckBoxAutoScroll, m_pDlg->ButtonOk}, true);

    // Leaving the mode by program runs the same rule: everything usable again, the fixed values stay.
    m_pDlg->CheckBoxExamSimulation->setChecked(false);
    ExpectEnabled(TopicAndNumberControls(), true);
    ExpectEnabled(IndexFileControls(), true);
    EXPECT_TRUE(m_pDlg->CheckBoxCorrectInstantly->isEnabled());
    EXPECT_TRUE(m_pDlg->CheckBoxExamSimulation->isEnabled());
    // The 30 and 20 typed before the mode was entered are not brought back; leaving only makes the
    // fields editable again.
    EXPECT_EQ(m_pDlg->EditQuizCount->text(), QStringLiteral("10"));
    EXPECT_EQ(m_pDlg->EditQuizThreshold->text(), QStringLiteral("15"));
    EXPECT_FALSE(m_pDlg->IsCorrectInstantly());

    // Entering it by program works too.
    m_pDlg->EditQuizCount->setText(QStringLiteral("40"));
    // The rule hangs on the change of the tick, not on the click, so setting the box from code has
    // to fix the parameters as well.
    m_pDlg->CheckBoxExamSimulation->setChecked(true);
    EXPECT_EQ(m_pDlg->EditQuizCount->text(), QStringLiteral("10"));
    ExpectEnabled(TopicAndNumberControls(), false);
}

TEST_F(DlgSetupTest, IndexFileModeDisablesTopicAndNumbersButKeepsTheFileControlsUsable)
{
    FillTopics();
    ShowDialog();
    // Picks the last topic so that the fall back to the first entry, checked below, can be seen.
    m_pDlg->ComboBoxTopicId->setCurrentIndex(5);

    QTest::mouseClick(m_pDlg->CheckBoxIndexFromFile, Qt::LeftButton);
    ASSERT_TRUE(m_pDlg->CheckBoxIndexFromFile->isChecked());
    ExpectEnabled(TopicAndNumberControls(), false);
    EXPECT_EQ(m_pDlg->ComboBoxTopicId->currentIndex(), 0);
    // The other mode is locked out while this one is ticked. Automatic scrolling and instant
    // correction are not, unlike in the exam simulation, which also takes instant correction away.
    EXPECT_FALSE(m_pDlg->CheckBoxExamSimulation->isEnabled());
    EXPECT_FALSE(m_pDlg->IsExamSimulation());
    ExpectEnabled({m_pDlg->CheckBoxCorrectInstantly, m_pDlg->CheckBoxAutoScroll, m_pDlg->ButtonOk}, true);
    ExpectEnabled(IndexFileControls(), true);

    // Without a path the quiz follows the topic selector; a typed path counts like a chosen one.
    EXPECT_FALSE(m_pDlg->IsIndexFromFile());
    QTest::keyClicks(m_pDlg->EditIndexFile, QStringLiteral("errori.txt"));
    EXPECT_TRUE(m_pDlg->IsIndexFromFile());

    // The mode can be left from the dialog itself.
    QTest::mouseClick(m_pDlg->CheckBoxIndexFromFile, Qt::LeftButton);
    EXPECT_FALSE(m_pDlg->CheckBoxIndexFromFile->isChecked());
    // Now the path is there and the tick is gone, so the answer is no again. The path stays in the
    // field for the next time.
    EXPECT_FALSE(m_pDlg->IsIndexFromFile());
    ExpectEnabled(TopicAndNumberControls(), true);
    ExpectEnabled(IndexFileControls(), true);
    EXPECT_TRUE(m_pDlg->CheckBoxExamSimulation->isEnabled());
    EXPECT_EQ(m_pDlg->EditIndexFile->text(), QStringLiteral("errori.txt"));
}

TEST_F(DlgSetupTest, TheTwoModesExcludeEachOther)
{
    FillTopics();
    m_pDlg->CheckBoxExamSimulation->setChecked(true);
    // In normal use a candidate cannot tick both boxes, because each mode disables the other's.
    // The rest of the test goes around that by setting the box from code.
    EXPECT_FALSE(m_pDlg->CheckBoxIndexFromFile->isEnabled());

    // Should the program tick the index box regardless, the exam simulation gives way completely.
    m_pDlg->CheckBoxIndexFromFile->setChecked(true);
    EXPECT_FALSE(m_pDlg->IsExamSimulation());
    EXPECT_FALSE(m_pDlg->CheckBoxExamSimulation->isEnabled());
    ExpectEnabled(TopicAndNumberControls(), false);
    // The simulation had disabled these, so giving way must also switch them on again; otherwise
    // the index mode would start with a path field nobody can edit.
    ExpectEnabled(IndexFileControls(), true);
}

TEST_F(DlgSetupTest, EnableQuizControlsSwitchesTheParametersButNeverTheExamBoxAutoScrollOrOk)
{
    FillTopics();
    // An entry other than the first, so that the reset of the selection by the disabling call is
    // visible.
    m_pDlg->ComboBoxTopicId->setCurrentIndex(3);
    m_pDlg->CheckBoxCorrectInstantly->setChecked(true);

    m_pDlg->EnableQuizControls(false);
    ExpectEnabled(TopicAndNumberControls(), false);
    ExpectEnabled(IndexFileControls(), false);
    EXPECT_FALSE(m_pDlg->CheckBoxCorrectInstantly->isEnabled());
    ExpectEnabled({m_pDlg->CheckBoxExamSimulation, m_pDlg->CheckBoxAutoScroll, m_pDlg->ButtonOk}, true);
    // Disabling also moves the selection to the first entry, so the selector read in that state is
    // -2 and not the topic chosen before.
    EXPECT_EQ(m_pDlg->ComboBoxTopicId->currentIndex(), 0);
    EXPECT_TRUE(m_pDlg->IsCorrectInstantly()); // no tick changes here
    EXPECT_FALSE(m_pDlg->IsExamSimulation());

    // A selection can be made by code while the box is disabled. Enabling must leave it alone, so
    // only the disabling call touches the index.
    m_pDlg->ComboBoxTopicId->setCurrentIndex(3);
    m_pDlg->EnableQuizControls(true);
    ExpectEnabled(TopicAndNumberControls(), true);
    ExpectEnabled(IndexFileControls(), true);
    EXPECT_EQ(m_pDlg->ComboBoxTopicId->currentIndex(), 3);

    // On an empty topic box disabling selects nothing.
    m_pDlg->ComboBoxTopicId->clear();
    m_pDlg->EnableQuizControls(false);
    // There is no first entry to select, so the index stays at -1 and the selector gives 0, as in
    // a new dialog.
    EXPECT_EQ(m_pDlg->ComboBoxTopicId->currentIndex(), -1);
    EXPECT_EQ(m_pDlg->GetTopicSelector(), 0);
}

TEST_F(DlgSetupTest, ChooserFillsThePathOnConfirmAndChangesNothingOnCancel)
{
    TFileDialogAnswers answers;
    const QString chosen = QStringLiteral("/tmp/Quiz città/errori \u0142\u20AC.txt");
    // One answer for each time the chooser opens: the first confirms a path, the second, without a
    // value, is a cancel. The path contains a space and characters outside Latin-1, so a
    // conversion through a narrow encoding would be noticed.
    answers.Names = {chosen, std::nullopt};
    ShowDialog();

    QTest::mouseClick(m_pDlg->SpeedButtonFileOpen, Qt::LeftButton);
    ASSERT_EQ(answers.Requests.size(), 1u);
    EXPECT_EQ(answers.Requests.front().Filter, QStringLiteral("Database Indices|*.txt"));
    EXPECT_EQ(answers.Requests.front().DefaultExt, QStringLiteral("*.txt"));
    EXPECT_FALSE(answers.Requests.front().bSave);
    EXPECT_EQ(m_pDlg->EditIndexFile->text(), chosen); // no character lost on the way
    EXPECT_EQ(m_pDlg->m_IndexFileName, chosen);
    // Choosing a file fills in the path but does not switch the mode on; the candidate ticks the
    // box separately.
    EXPECT_FALSE(m_pDlg->CheckBoxIndexFromFile->isChecked());

    m_pDlg->EditIndexFile->setText(QStringLiteral("scritto.txt"));
    QTest::mouseClick(m_pDlg->SpeedButtonFileOpen, Qt::LeftButton);
    ASSERT_EQ(answers.Requests.size(), 2u);
    EXPECT_EQ(m_pDlg->EditIndexFile->text(), QStringLiteral("scritto.txt"));
    // The member still holds the path last confirmed in the chooser, while the field holds the
    // text typed since. Typing does not update the member, so the two can differ and the field is
    // the one that shows the current path.
    EXPECT_EQ(m_pDlg->m_IndexFileName, chosen);
    EXPECT_FALSE(m_pDlg->CheckBoxIndexFromFile->isChecked());
    EXPECT_TRUE(m_pDlg->isVisible());
}

TEST_F(DlgSetupTest, ResetRestoresTheCountAndTicksButKeepsThresholdAndPath)
{
    // Once from each mode: clearing the mode's box must leave the controls usable.
    for (QCheckBox* pModeBox : {m_pDlg->CheckBoxIndexFromFile, m_pDlg->CheckBoxExamSimulation})
    {
        SCOPED_TRACE(pModeBox->objectName().toStdString());
        // Repeated in every round because the reset empties the topic box.
        FillTopics();
        m_pDlg->SetMaxQuizCount(300);
        m_pDlg->EditIndexFile->setText(QStringLiteral("/dati/indici.txt"));
        m_pDlg->m_IndexFileName = QStringLiteral("/dati/indici.txt");
        m_pDlg->CheckBoxAutoScroll->setChecked(true);
        pModeBox->setChecked(true);
        // Set after the mode box on purpose. Ticking the exam simulation clears instant correction
        // and writes its own count, so in the other order the values would be gone before the
        // reset was tested.
        m_pDlg->CheckBoxCorrectInstantly->setChecked(true);
        m_pDlg->EditQuizCount->setText(QStringLiteral("55"));
        m_pDlg->EditQuizThreshold->setText(QStringLiteral("30"));

        m_pDlg->ResetSettings();
        // Goes back to the maximum of a new dialog, since the 300 belonged to the bank that was
        // loaded before.
        EXPECT_EQ(m_pDlg->m_nMaxQuizCount, 20);
        EXPECT_EQ(m_pDlg->EditQuizCount->text(), QStringLiteral("20"));
        EXPECT_EQ(m_pDlg->EditQuizThreshold->text(), QStringLiteral("30"));
        EXPECT_EQ(m_pDlg->EditIndexFile->text(), QStringLiteral("/dati/indici.txt"));
        EXPECT_EQ(m_pDlg->m_IndexFileName, QStringLiteral("/dati/indici.txt"));
        EXPECT_EQ(m_pDlg->ComboBoxTopicId->count(), 0);
        EXPECT_EQ(m_pDlg->ComboBoxTopicId->currentIndex(), -1);
        EXPECT_EQ(m_pDlg->GetTopicSelector(), 0);
        EXPECT_FALSE(m_pDlg->CheckBoxIndexFromFile->isChecked());
        EXPECT_FALSE(m_pDlg->IsCorrectInstantly());
        EXPECT_FALSE(m_pDlg->IsAutoScroll());
        EXPECT_FALSE(m_pDlg->IsExamSimulation());
        // Both modes had disabled the topic and number controls. Clearing the mode's tick must run
        // the rule for leaving it, or the next bank would open with dead controls.
        ExpectEnabled(TopicAndNumberControls(), true);
        ExpectEnabled(IndexFileControls(), true);
        EXPECT_TRUE(m_pDlg->CheckBoxCorrectInstantly->isEnabled());

        // The reset maximum is the one validation uses afterwards.
        m_pDlg->EditQuizCount->setText(QStringLiteral("50"));
        m_pDlg->ValidateQuizCount();
        EXPECT_EQ(m_pDlg->EditQuizCount->text(), QStringLiteral("20"));
    }
}

TEST_F(DlgSetupTest, ReadingSettingsAreReadAsShownAndOutliveTheReset)
{
    // Normal speed, no reading on arrival, until the candidate chooses otherwise.
    EXPECT_EQ(m_pDlg->GetSpeechRate(), TSpeechRate::Normal);
    EXPECT_FALSE(m_pDlg->IsReadOnArrival());
    EXPECT_EQ(m_pDlg->ComboBoxSpeechRate->count(), 3);
    const std::pair<QString, TSpeechRate> rates[] = {{QStringLiteral("Lenta"), TSpeechRate::Slow},
                                                     {QStringLiteral("Normale"), TSpeechRate::Normal},
                                                     {QStringLiteral("Veloce"), TSpeechRate::Fast}};
    // The position in the list stands for the speed, so reordering the entries would change what a
    // selection means. The loop ends on the third entry, which leaves the fast speed selected for
    // the checks after the reset.
    for (int i = 0; i < 3; ++i)
    {
        m_pDlg->ComboBoxSpeechRate->setCurrentIndex(i);
        EXPECT_EQ(m_pDlg->ComboBoxSpeechRate->currentText(), rates[i].first);
        EXPECT_EQ(m_pDlg->GetSpeechRate(), rates[i].second);
    }
    m_pDlg->CheckBoxReadOnArrival->setChecked(true);
    EXPECT_TRUE(m_pDlg->IsReadOnArrival());
    // The way a person listens is not a parameter of the bank: opening another leaves it, and no mode locks it.
    m_pDlg->ResetSettings();
    m_pDlg->CheckBoxExamSimulation->setEnabled(true);
    m_pDlg->CheckBoxExamSimulation->setChecked(true);
    // Neither the reset nor the ticked simulation may change these two settings or disable their
    // controls.
    EXPECT_EQ(m_pDlg->GetSpeechRate(), TSpeechRate::Fast);
    EXPECT_TRUE(m_pDlg->IsReadOnArrival());
    ExpectEnabled({m_pDlg->ComboBoxSpeechRate, m_pDlg->CheckBoxReadOnArrival}, true);
}

TEST_F(DlgSetupTest, PassPercentIsOneHundredLessTheThreshold)
{
    // The threshold is not limited: -5 gives 100 + 5 = 105. Spaces around the number are ignored.
    // The results are whole numbers, which a long double holds exactly, so they can be compared
    // for equality.
    const std::vector<std::pair<QString, long double>> cases = {{QStringLiteral("15"), 85.0L},
                                                                {QStringLiteral("0"), 100.0L},
                                                                {QStringLiteral("-5"), 105.0L},
                                                                {QStringLiteral(" 30 "), 70.0L}};
    for (const auto& [threshold, expected] : cases)
    {
        m_pDlg->EditQuizThreshold->setText(threshold);
        EXPECT_EQ(m_pDlg->GetPassPercent(), expected) << threshold.toStdString();
    }
    m_pDlg->EditQuizThreshold->setText(QStringLiteral("quindici"));
    // Unreadable text raises the conversion error from both getters and does not fall back to a
    // default, so a caller must be ready to catch it.
    EXPECT_THROW(m_pDlg->GetPassPercent(), EConvertError);
    EXPECT_THROW(m_pDlg->GetErrorThreshold(), EConvertError);
}

TEST_F(DlgSetupTest, ThresholdUsesTheLocaleDecimalSeparator)
{
    // A named object, so the Italian default lasts until the end of the test; an unnamed temporary
    // would restore the old one at once.
    TLocaleScope italian(QLocale(QLocale::Italian, QLocale::Italy));
    m_pDlg->EditQuizThreshold->setText(QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(static_cast<double>(m_pDlg->GetPassPercent()), 87.5);
    const TDecimal threshold = m_pDlg->GetErrorThreshold();
    // The decimal is kept as an integer and a number of decimal places, so 12,5 is 125 with scale
    // 1 and no binary rounding enters.
    EXPECT_EQ(threshold.nMantissa, 125);
    EXPECT_EQ(threshold.nScale, 1);
    m_pDlg->EditQuizThreshold->setText(QStringLiteral("12.5"));
    // With the Italian locale the point is not a decimal separator, so the same number written
    // with it is refused and not guessed at.
    EXPECT_THROW(m_pDlg->GetPassPercent(), EConvertError);
}

TEST_F(DlgSetupTest, TopicSelectorIsTheTagOfTheSelectedEntry)
{
    EXPECT_EQ(m_pDlg->GetTopicSelector(), 0);
    FillTopics();
    // The tags in the order FillTopics adds the entries; a change there has to be repeated here.
    const std::vector<int> tags = {-2, -1, -4, -3, 1, 2};
    for (int i = 0; i < static_cast<int>(tags.size()); ++i)
    {
        m_pDlg->ComboBoxTopicId->setCurrentIndex(i);
        EXPECT_EQ(m_pDlg->GetTopicSelector(), tags[static_cast<size_t>(i)]) << "entry " << i;
    }
}

TEST_F(DlgSetupTest, CountIsReadAsTypedWithoutRangeTest)
{
    // The maximum is set below the typed number to show that the getter does not apply it. Reading
    // neither corrects the result nor rewrites the field; the range is enforced only when Ok or
    // Enter validates.
    m_pDlg->SetMaxQuizCount(30);
    m_pDlg->EditQuizCount->setText(QStringLiteral("500"));
    EXPECT_EQ(m_pDlg->GetQuizCount(), 500);
    EXPECT_EQ(m_pDlg->EditQuizCount->text(), QStringLiteral("500"));
}

} // namespace
