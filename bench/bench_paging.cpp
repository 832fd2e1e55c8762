// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// One move of the quiz by a question (ScrollDown or ScrollUp), which clears and rebinds the
// ten question cards with a picture on each, against decoding the same ten pictures alone.

#include "TBankFileWriter.h"
#include "TBenchRun.h"
#include "TTempFile.h"
#include "bank/TDataBanker.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
#include "platform/gui/Picture.h"
#include "support/JpegWriter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace
{

constexpr int RECORDS = 30;

// A 200 x 150 picture with gradients and a few shapes, JPEG quality 85: about the size and
// content of a road-sign drawing, so decoding costs what it costs in use.
std::vector<uint8_t> SignPicture(int nSeed)
{
    const int w = 200, h = 150;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            const double dx = x - 100.0, dy = y - 75.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            const bool bRing = r > 45 && r < 60;
            const bool bBar = std::abs(dy + (nSeed % 7 - 3) * dx / 10.0) < 8 && r < 45;
            p[0] = bRing ? 220 : bBar ? 30 : static_cast<uint8_t>(200 + (x * 55) / w);
            p[1] = bRing ? 20 : bBar ? 30 : static_cast<uint8_t>(200 + ((y + nSeed * 13) % h) * 55 / h);
            p[2] = bRing ? 30 : bBar ? 30 : 235;
        }
    return EncodeJpeg(rgb, w, h, 3, 85);
}

// The main window with a quiz of RECORDS questions, all with a picture, in file order.
struct TQuizWindow
{
    TTempFile File{".db"};
    TFormMain Main;

    TQuizWindow()
    {
        FormMain = &Main;
        {
            TBankFileWriter writer(File.Path(), RECORDS, {"Segnali"});
            for (int i = 0; i < RECORDS; ++i)
            {
                TBenchRecord r;
                r.nId = i + 1;
                r.Question = "Il segnale raffigurato indica un pericolo per la circolazione? Domanda numero " +
                             std::to_string(i + 1);
                r.Answers[0] = "Sì, indica un pericolo";
                r.Answers[1] = "No, è un segnale di indicazione";
                r.Answers[2] = "Solo nelle ore notturne";
                r.Image = SignPicture(i);
                writer.Add(r);
            }
            writer.Finish();
        }
        if (!Main.OpenDatabaseFile(File.Path()))
            throw std::runtime_error("the bank did not load");
        DlgSetup->ComboBoxTopicId->setCurrentIndex(1); // file order
        DlgSetup->EditQuizCount->setText(QString::number(RECORDS));
        Main.StartNewQuiz();
        if (static_cast<int>(Main.m_pSelRecords.size()) != RECORDS)
            throw std::runtime_error("the quiz does not hold every question");
    }

    ~TQuizWindow() { FormMain = nullptr; }
};

TQuizWindow& Window()
{
    static TQuizWindow window;
    return window;
}

void ScrollOneQuestion(benchmark::State& state)
{
    try
    {
        TQuizWindow& w = Window();
        // Back and forth between the first two questions: every move rebinds ten picture cards,
        // all shown before.
        for (auto _ : state)
            w.Main.m_nFirstIndex == 0 ? w.Main.ScrollDown() : w.Main.ScrollUp();
        if (w.Main.m_nFirstIndex > 1)
            state.SkipWithError("the quiz moved further than one question");
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

// The same move when none of the ten pictures was shown before in this quiz: the kept pictures
// are forgotten before each move, outside the timing.
void ScrollOneQuestionNewPictures(benchmark::State& state)
{
    try
    {
        TQuizWindow& w = Window();
        for (auto _ : state)
        {
            state.PauseTiming();
            w.Main.m_Pictures.Clear();
            state.ResumeTiming();
            w.Main.m_nFirstIndex == 0 ? w.Main.ScrollDown() : w.Main.ScrollUp();
        }
        if (w.Main.m_Pictures.Count() != DBRECORDSPERPAGE)
            state.SkipWithError("the move did not decode ten pictures");
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

void DecodeTenPictures(benchmark::State& state)
{
    try
    {
        // Decoded as a card decodes them: what its picture area shows.
        const QLabel* pArea = Window().Main.m_pPagedRecords[0]->Image;
        const TVecDBRecords& records = DataBanker->GetRecords();
        for (auto _ : state)
            for (int i = 0; i < DBRECORDSPERPAGE; ++i)
            {
                const QImage image = JpegToImageTopLeft(
                    records[i].ImageData, static_cast<size_t>(records[i].nImageSize), pArea->width(), pArea->height());
                benchmark::DoNotOptimize(image.constBits());
            }
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    TBenchRun::UseVirtualDevices();
    QApplication app(argc, argv);
    TBenchRun run(argc, argv);
    run.Add("Paging/DecodeTenPictures", benchmark::kMicrosecond, DecodeTenPictures);
    run.Add("Paging/ScrollDown", benchmark::kMicrosecond, ScrollOneQuestion);
    run.Add("Paging/ScrollDownNewPictures", benchmark::kMicrosecond, ScrollOneQuestionNewPictures);
    // Back to pictures already seen: nothing to decode. To new ones: little beyond the decoding.
    run.AddRatioTarget("Paging/ScrollDown", "Paging/DecodeTenPictures", 0.3);
    run.AddRatioTarget("Paging/ScrollDownNewPictures", "Paging/DecodeTenPictures", 1.5);
    const int nResult = run.Run();
    return nResult;
}
