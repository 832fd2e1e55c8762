// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Pressing L on a card, to the first sample of its question reaching the audio device, through
// the real voice: synthesis on the voice's thread and SDL's audio thread included. Against the
// synthesis of the same card's whole text into memory.

#include "TBankFileWriter.h"
#include "TBenchRun.h"
#include "TTempFile.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
#include "forms/TQuizReader.h"
#include "forms/TReadingCommands.h"
#include "platform/gui/EspeakSpeech.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

namespace
{

using TClock = std::chrono::steady_clock;

constexpr int RECORDS = 12;

// A quiz of typical cards: a question of about 140 characters and three answers of about 50.
struct TReadingWindow
{
    TTempFile File{".db"};
    TEspeakSpeech Voice;
    TEspeakProbe Probe{Voice};
    TFormMain Main;

    TReadingWindow()
    {
        SetSpeechEngine(&Voice);
        FormMain = &Main;
        {
            TBankFileWriter writer(File.Path(), RECORDS, {"Segnali"});
            for (int i = 0; i < RECORDS; ++i)
            {
                TBenchRecord r;
                r.nId = i + 1;
                r.Question = "In presenza del segnale raffigurato il conducente deve moderare la velocità e prestare "
                             "particolare attenzione ai pedoni che attraversano";
                r.Answers[0] = "È consentito il sorpasso solo dei veicoli a due ruote";
                r.Answers[1] = "Bisogna fermarsi e dare la precedenza a destra e a sinistra";
                r.Answers[2] = "Il segnale vale fino al successivo incrocio della strada";
                writer.Add(r);
            }
            writer.Finish();
        }
        if (!Main.OpenDatabaseFile(File.Path()))
            throw std::runtime_error("the bank did not load");
        DlgSetup->ComboBoxTopicId->setCurrentIndex(1);
        DlgSetup->EditQuizCount->setText(QString::number(RECORDS));
        Main.StartNewQuiz();
        Main.show(); // a hidden window reads nothing
        QApplication::processEvents();
    }

    ~TReadingWindow()
    {
        Main.Reading->Stop();
        SetSpeechEngine(nullptr);
        FormMain = nullptr;
    }

    // Presses L (its command) and waits for the first sample on the device; the seconds between.
    double PressL()
    {
        const TClock::time_point start = TClock::now();
        Main.Reading->QuizReadQuestion->trigger();
        if (!Main.Reading->Reader->IsReading())
            throw std::runtime_error(("nothing is read: " + Voice.Unavailable().toStdString()));
        while (!Probe.FirstSampleTime())
        {
            if (TClock::now() - start > std::chrono::seconds(5))
                throw std::runtime_error("no sample reached the device within 5 s");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double fSeconds = std::chrono::duration<double>(*Probe.FirstSampleTime() - start).count();
        Main.Reading->QuizReadQuestion->trigger(); // L again stops
        return fSeconds;
    }
};

// Made on first use, and destroyed before the application object: a shown window needs it.
std::unique_ptr<TReadingWindow> s_pWindow;

TReadingWindow& Window()
{
    if (!s_pWindow)
        s_pWindow = std::make_unique<TReadingWindow>();
    return *s_pWindow;
}

void PressLToFirstSample(benchmark::State& state)
{
    try
    {
        TReadingWindow& w = Window();
        for (auto _ : state)
            state.SetIterationTime(w.PressL());
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

void SynthesizeCard(benchmark::State& state)
{
    try
    {
        TReadingWindow& w = Window();
        const QString text = TQuizReader::CardText(*w.Main.m_pPagedRecords[0]->Record(), false);
        for (auto _ : state)
        {
            const auto samples = w.Probe.Synthesize(text);
            if (!samples || samples->empty())
                throw std::runtime_error("the card's text gave no samples");
            benchmark::DoNotOptimize(samples->data());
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
    // SDL's dummy driver takes samples at the pace of a real device; a machine with sound can
    // name its own driver.
    TBenchRun::UseVirtualDevices();
    QApplication app(argc, argv);
    TBenchRun run(argc, argv);
    try
    {
        // The first press also opens the voice data and the audio device.
        std::printf("First press of L in the run, voice and device opened with it: %.1f ms\n",
                    Window().PressL() * 1000);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "bench_speech: %s\n", e.what());
        s_pWindow.reset();
        return 1;
    }
    benchmark::RegisterBenchmark("Speech/PressLToFirstSample", PressLToFirstSample)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    run.Add("Speech/SynthesizeCard", benchmark::kMillisecond, SynthesizeCard);
    run.AddTimeTarget("Speech/PressLToFirstSample", "Speech/SynthesizeCard", 150);
    const int nResult = run.Run();
    s_pWindow.reset();
    return nResult;
}
