// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bank/TQuestion.h"

#include <QObject>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;
class TCardMemo;

/// What a card can tell beside its statement. Empty texts: the bank has none.
struct TCardNoteTexts
{
    QString Official;    // the official number
    QString Explanation; // why the answer is what it is, in Italian
    QString Language;    // of the translation, "en"
    QString TranslatedQuestion;
    QString TranslatedExplanation;
};

/// What every card follows together: whether translations are shown, and whether today's exam is
/// under way, during which a card explains nothing and translates nothing, as at the real exam.
class TCardNotesSwitch : public QObject
{
    Q_OBJECT

public:
    static TCardNotesSwitch& Instance();
    bool TranslationsShown() const { return m_bTranslations; }
    void SetTranslationsShown(bool bShown);
    bool ExamUnderWay() const { return m_bExam; }
    /// Set when today's exam starts, cleared when it is handed in or ends.
    void SetExamUnderWay(bool bExam);

Q_SIGNALS:
    void Changed();

private:
    bool m_bTranslations = false;
    bool m_bExam = false;
};

/// A card's notes: the "Perché?" control and the explanation panel, which opens over the answers
/// under the statement once the statement is corrected; the translation control; the official
/// number. The card keeps its size: everything has its own place on it.
class TCardNotes : public QObject
{
public:
    /// What the bank says of Question beside its texts.
    static TCardNoteTexts TextsOf(const TQuestion& Question);

    /// Makes the controls on Card, the panel under Question.
    TCardNotes(QWidget* pCard, QWidget* pQuestion);

    /// Shows Texts for a newly bound statement whose right answer, in words, is RightAnswer. The
    /// panel is closed; nothing is offered before SetCorrected.
    void Bind(const TCardNoteTexts& Texts, const QString& RightAnswer);
    void Clear();
    /// The statement was corrected (true) or the card unbound (false).
    void SetCorrected(bool bCorrected);

    /// True when the card may offer the explanation: corrected, explained, no exam under way.
    bool CanExplain() const;
    bool IsExplanationOpen() const;
    /// Opens or closes the panel; false when there is nothing to open. The card lays its texts out
    /// again after it.
    bool ToggleExplanation();
    /// True when the translation stands under the Italian text.
    bool ShowsTranslation() const;
    /// The translated statement, when one is shown.
    QString ShownTranslation() const;
    /// True when the bound statement has a translation the candidate may turn on now.
    bool CanTranslate() const;
    /// The explanation as reading aloud says it, when the card offers it; empty otherwise.
    QString SpokenExplanation() const;
    /// What a screen reader hears of the notes in the card's description.
    QString AccessibleText() const;
    /// Lays the panel out from nTop (under the statement, or under its answers) to the card's last slot.
    void PlacePanel(int nTop);
    /// Brings the controls up to date with the bound texts, the correction and the switch.
    void Refresh();

    /// The keys on a card: P opens the explanation, T the translation.
    static constexpr int EXPLAINKEY = Qt::Key_P;
    static constexpr int TRANSLATEKEY = Qt::Key_T;

    QToolButton* ButtonExplain = nullptr;
    QToolButton* ButtonTranslate = nullptr;
    QLabel* LabelOfficial = nullptr;
    TCardMemo* MemoExplanation = nullptr;

private:
    void FillPanel();

    QWidget* m_pCard;
    QWidget* m_pQuestion;
    TCardNoteTexts m_Texts;
    QString m_RightAnswer;
    QString m_PanelKey; // what the panel says now
    bool m_bCorrected = false;
    bool m_bOpen = false;
    int m_nPanelTop = 68;
};
