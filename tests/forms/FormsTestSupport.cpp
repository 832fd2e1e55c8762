#include "FormsTestSupport.h"

TMessageBoxRecorder::TMessageBoxRecorder()
{
    SetMessageBoxHook([this](const TMessageBoxRequest& Request) {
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
    SetFileDialogHook([this](const TFileDialogRequest& Request) -> std::optional<QString> {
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
