#pragma once

#include "platform/FilePicker.h"

#include <QList>
#include <QStringList>
#include <functional>

// A file picker that writes down each request and answers it at once with the paths the test
// chose; with none chosen, it answers nothing, as a cancelled dialog does.
class AnsweringFilePicker : public FilePicker
{
public:
    QList<Request> requests;
    QStringList answer;

    void pick(const Request &request, std::function<void(const QStringList &)> chosen) override
    {
        requests.append(request);
        if (!answer.isEmpty()) {
            chosen(answer);
        }
    }
};
