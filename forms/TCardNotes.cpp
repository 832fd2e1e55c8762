// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TCardNotes.h"

#include "TCardMemo.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Fonts.h"

#include <QLabel>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace
{

// Where the notes stand on the 850 x 270 card: the controls above the picture, beside the
// question; the panel over the answers, from under the question to the card's last slot.
constexpr int CONTROLSLEFT = 632;
constexpr int CONTROLSTOP = 4;
constexpr int BUTTONWIDTH = 98;
constexpr int BUTTONHEIGHT = 24;
// The second button starts at 632 + 98 + 4 = 734 and ends at 832, inside the card's 850.
constexpr int BUTTONGAP = 4;
constexpr int OFFICIALTOP = 32;
constexpr int PANELBOTTOM = 259;
// A pale blue, apart from the question's yellow and the answers' cream, green and red.
constexpr QRgb PANELCOLOUR = qRgb(226, 236, 255);

QToolButton* MakeButton(QWidget* pCard, const QString& Name, const QString& Text, const QString& Accessible,
                        const QString& Tip, int nLeft)
{
    auto* pButton = new QToolButton(pCard);
    pButton->setObjectName(Name);
    pButton->setText(Text);
    // A checkable button flips its own mark on a click, before clicked is emitted; the handlers
    // have to reckon with that.
    pButton->setCheckable(true);
    // The card holds the focus and takes the key; the control is for the mouse and is read with the card.
    pButton->setFocusPolicy(Qt::NoFocus);
    pButton->setAccessibleName(Accessible);
    pButton->setToolTip(Tip);
    pButton->setGeometry(nLeft, CONTROLSTOP, BUTTONWIDTH, BUTTONHEIGHT);
    pButton->hide();
    return pButton;
}

} // namespace

TCardNoteTexts TCardNotes::TextsOf(const TQuestion& Question)
{
    // The view's length is passed on, so no terminating zero is needed. Trimming turns a blank
    // text into an empty one, which the isEmpty tests below rely on.
    const auto text = [](std::u16string_view View)
    { return QString::fromUtf16(View.data(), static_cast<qsizetype>(View.size())).trimmed(); };
    TCardNoteTexts texts;
    texts.Official = text(Question.OfficialNumber);
    texts.Explanation = text(Question.Explanation);
    texts.TranslatedQuestion = text(Question.Translation.Question);
    texts.TranslatedExplanation = text(Question.Translation.Explanation);
    texts.Language = text(Question.Translation.Language);
    // A translated statement without a language is labelled "en"; without a translated statement
    // the language stays as the bank gives it.
    if (texts.Language.isEmpty() && !texts.TranslatedQuestion.isEmpty())
        texts.Language = QStringLiteral("en");
    return texts;
}

TCardNotesSwitch& TCardNotesSwitch::Instance()
{
    static TCardNotesSwitch instance;
    return instance;
}

void TCardNotesSwitch::SetTranslationsShown(bool bShown)
{
    if (m_bTranslations == bShown)
        return;
    // Set before the signal, so that a slot asking the switch already reads the new value.
    m_bTranslations = bShown;
    Q_EMIT Changed();
}

void TCardNotesSwitch::SetExamUnderWay(bool bExam)
{
    if (m_bExam == bExam)
        return;
    m_bExam = bExam;
    Q_EMIT Changed();
}

// The card is the parent of this object and of the controls, so they are destroyed with it. The
// question widget is kept for its left edge and width, which PlacePanel reads at each call, so it
// must live as long.
TCardNotes::TCardNotes(QWidget* pCard, QWidget* pQuestion) : QObject(pCard), m_pCard(pCard), m_pQuestion(pQuestion)
{
    ButtonExplain = MakeButton(pCard, QStringLiteral("ButtonExplain"), QStringLiteral("Perch\u00E9?"),
                               QStringLiteral("Perch\u00E9? Spiegazione della risposta"),
                               QStringLiteral("Mostra perch\u00E9 la risposta \u00E8 questa (tasto P)"), CONTROLSLEFT);
    ButtonTranslate = MakeButton(pCard, QStringLiteral("ButtonTranslate"), QStringLiteral("Traduzione"),
                                 QStringLiteral("Traduzione dell'affermazione"),
                                 QStringLiteral("Mostra la traduzione sotto il testo italiano (tasto T)"),
                                 CONTROLSLEFT + BUTTONWIDTH + BUTTONGAP);
    LabelOfficial = new QLabel(pCard);
    LabelOfficial->setObjectName(QStringLiteral("LabelOfficial"));
    LabelOfficial->setAccessibleDescription(QStringLiteral("Numero ufficiale dell'affermazione"));
    LabelOfficial->setGeometry(CONTROLSLEFT, OFFICIALTOP, 2 * BUTTONWIDTH + BUTTONGAP, 18);
    LabelOfficial->setFont(AppFont(11));
    LabelOfficial->hide();

    MemoExplanation = new TCardMemo(pCard);
    MemoExplanation->setObjectName(QStringLiteral("MemoExplanation"));
    MemoExplanation->setAccessibleName(QStringLiteral("Spiegazione"));
    MemoExplanation->setReadOnly(true);
    MemoExplanation->setFocusPolicy(Qt::NoFocus);
    MemoExplanation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoExplanation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoExplanation->setFrameShape(QFrame::Box);
    MemoExplanation->setFrameShadow(QFrame::Plain);
    MemoExplanation->setAcceptRichText(false);
    MemoExplanation->setTextInteractionFlags(Qt::NoTextInteraction);
    MemoExplanation->setFont(AppFontPt(TCardMemo::TEXTSIZES[0]));
    QPalette pal = MemoExplanation->palette();
    pal.setColor(QPalette::Base, QColor(PANELCOLOUR));
    pal.setColor(QPalette::Text, ReadableOn(QColor(PANELCOLOUR), QColor(Qt::black), 4.5));
    MemoExplanation->setPalette(pal);
    MemoExplanation->hide();

    QObject::connect(ButtonExplain, &QToolButton::clicked, this,
                     [this]
                     {
                         ToggleExplanation();
                         // The click has already flipped the mark, but ToggleExplanation may
                         // refuse; the mark is set again from the real state.
                         ButtonExplain->setChecked(m_bOpen);
                     });
    // The click changes only the shared switch. This card's texts and mark follow when Refresh is
    // called.
    QObject::connect(
        ButtonTranslate, &QToolButton::clicked, this,
        [] { TCardNotesSwitch::Instance().SetTranslationsShown(!TCardNotesSwitch::Instance().TranslationsShown()); });
}

void TCardNotes::Bind(const TCardNoteTexts& Texts, const QString& RightAnswer)
{
    m_Texts = Texts;
    m_RightAnswer = RightAnswer;
    // Both flags fall before Refresh, so a panel left open by the former statement is hidden and
    // its explanation is not offered for the new one.
    m_bCorrected = false;
    m_bOpen = false;
    FillPanel();
    Refresh();
}

void TCardNotes::Clear()
{
    // With empty texts every offer fails its test, so Refresh hides both buttons, the number and
    // the panel.
    Bind(TCardNoteTexts(), QString());
}

void TCardNotes::SetCorrected(bool bCorrected)
{
    if (m_bCorrected == bCorrected)
        return;
    m_bCorrected = bCorrected;
    // Forgetting the open state here makes the next correction start with the panel closed.
    if (!bCorrected)
        m_bOpen = false;
    Refresh();
}

bool TCardNotes::CanExplain() const
{
    // The exam is asked of the switch at each call, not stored, so the answer changes as soon as
    // the exam starts, even before Refresh.
    return m_bCorrected && !m_Texts.Explanation.isEmpty() && !TCardNotesSwitch::Instance().ExamUnderWay();
}

bool TCardNotes::IsExplanationOpen() const
{
    // The flag alone is not enough: it can still be true after an exam starts, until Refresh
    // clears it.
    return m_bOpen && CanExplain();
}

bool TCardNotes::ToggleExplanation()
{
    if (!CanExplain())
        return false;
    m_bOpen = !m_bOpen;
    Refresh();
    return true;
}

bool TCardNotes::CanTranslate() const
{
    // Unlike the explanation, this does not wait for the correction: a translation may be read
    // before answering.
    return !m_Texts.TranslatedQuestion.isEmpty() && !TCardNotesSwitch::Instance().ExamUnderWay();
}

bool TCardNotes::ShowsTranslation() const
{
    return CanTranslate() && TCardNotesSwitch::Instance().TranslationsShown();
}

QString TCardNotes::ShownTranslation() const
{
    return ShowsTranslation() ? m_Texts.TranslatedQuestion : QString();
}

QString TCardNotes::SpokenExplanation() const
{
    // This asks whether the explanation is offered, not whether the panel is open, so it can be
    // read aloud with the panel closed.
    return CanExplain() ? QStringLiteral("Perch\u00E9: ") + m_Texts.Explanation : QString();
}

QString TCardNotes::AccessibleText() const
{
    // For number 123 on a corrected, explained card with its panel closed this gives "Numero
    // ufficiale 123. Spiegazione disponibile, tasto P"; with nothing to tell it is empty.
    QStringList parts;
    if (!m_Texts.Official.isEmpty())
        parts << QStringLiteral("Numero ufficiale %1").arg(m_Texts.Official);
    if (IsExplanationOpen())
        parts << QStringLiteral("Spiegazione: ") + m_Texts.Explanation;
    else if (CanExplain())
        parts << QStringLiteral("Spiegazione disponibile, tasto P");
    return parts.join(QStringLiteral(". "));
}

void TCardNotes::FillPanel()
{
    // Every move binds ten cards: a panel that would say the same is left alone, so that screen
    // readers hear of nothing that did not change.
    const bool bTranslated =
        !m_Texts.TranslatedExplanation.isEmpty() && TCardNotesSwitch::Instance().TranslationsShown();
    // The zero characters keep the fields apart: without them "ab" + "c" and "a" + "bc" would give
    // the same key and the panel would keep its old text.
    const QString key = m_Texts.Explanation + QChar(0) + m_RightAnswer + QChar(0) +
                        (bTranslated ? m_Texts.TranslatedExplanation : QString());
    if (key == m_PanelKey)
        return;
    // Stored before the early return below, so an emptied panel is remembered too and not cleared
    // again at each call.
    m_PanelKey = key;
    QTextDocument* pDocument = MemoExplanation->document();
    pDocument->clear();
    if (m_Texts.Explanation.isEmpty())
        return;
    QTextCursor cursor(pDocument);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat plain;
    // The weight is set outright because TCardMemo gives the whole box a bold font when it fits
    // the text; without it the explanation would be as bold as its heading.
    plain.setFontWeight(QFont::Normal);
    cursor.insertText(m_RightAnswer.isEmpty()
                          ? QStringLiteral("Perch\u00E9?")
                          : QStringLiteral("Perch\u00E9? La risposta giusta \u00E8 %1.").arg(m_RightAnswer),
                      bold);
    cursor.insertBlock();
    cursor.insertText(m_Texts.Explanation, plain);
    if (bTranslated)
    {
        QTextCharFormat italic = plain;
        italic.setFontItalic(true);
        cursor.insertBlock();
        // The language stands first, in capitals: "en" gives "[EN] ".
        cursor.insertText(QStringLiteral("[%1] ").arg(m_Texts.Language.toUpper()) + m_Texts.TranslatedExplanation,
                          italic);
    }
}

void TCardNotes::PlacePanel(int nTop)
{
    // Remembered for Refresh, which opens the panel at the place last asked for.
    m_nPanelTop = nTop;
    // From a top of 68 the panel is 259 - 68 = 191 high. Below 229 the minimum of 30 takes over,
    // and the panel then reaches past PANELBOTTOM.
    const QRect place(m_pQuestion->x(), nTop, m_pQuestion->width(), std::max(PANELBOTTOM - nTop, 30));
    if (MemoExplanation->geometry() != place)
        MemoExplanation->setGeometry(place);
    // The text size depends on the box's height, so it is chosen after the geometry. A hidden
    // panel is left for Refresh to fit when it opens.
    if (MemoExplanation->isVisible())
        MemoExplanation->FitText();
}

void TCardNotes::Refresh()
{
    const TCardNotesSwitch& notes = TCardNotesSwitch::Instance();
    const bool bExplain = CanExplain();
    // Cleared for good, not just hidden: when an exam ends, the panel does not spring open again.
    if (!bExplain)
        m_bOpen = false;
    ButtonExplain->setVisible(bExplain);
    // setChecked does not emit clicked, so bringing the mark up to date cannot toggle the panel.
    ButtonExplain->setChecked(m_bOpen);
    ButtonTranslate->setVisible(CanTranslate());
    ButtonTranslate->setChecked(notes.TranslationsShown());
    const QString translate = m_Texts.Language.isEmpty()
                                  ? QStringLiteral("Traduzione")
                                  : QStringLiteral("Traduzione (%1)").arg(m_Texts.Language.toUpper());
    if (ButtonTranslate->text() != translate)
        ButtonTranslate->setText(translate);
    const QString official =
        m_Texts.Official.isEmpty() ? QString() : QStringLiteral("N. ufficiale %1").arg(m_Texts.Official);
    if (LabelOfficial->text() != official)
        LabelOfficial->setText(official);
    LabelOfficial->setVisible(!m_Texts.Official.isEmpty());
    // The text must be in place before the panel is fitted below, since FitText measures what the
    // document holds.
    FillPanel();
    if (IsExplanationOpen())
    {
        PlacePanel(m_nPanelTop);
        MemoExplanation->show();
        // The panel shares its place with the answers and must be raised to cover them.
        MemoExplanation->raise();
        // Needed even after PlacePanel, which skips the fitting while the panel is still hidden.
        // It also puts the text back at its top.
        MemoExplanation->FitText();
    }
    else
        MemoExplanation->hide();
}
