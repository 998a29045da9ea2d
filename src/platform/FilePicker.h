#pragma once

#include <QStringList>
#include <functional>

// The open panel through which the user picks files, folders or applications, and the save
// panel through which they name a file to write.
class FilePicker
{
public:
    // What the panel lets the user choose.
    struct Request
    {
        // Folders only; otherwise files only, unless filesAndFolders.
        bool directories = false;
        // Files and folders alike, in one choice.
        bool filesAndFolders = false;
        // Several items at once; otherwise one.
        bool multiple = false;
        // Applications (desktop entries) only.
        bool applications = false;
        // Files of these MIME types only ("application/json"); empty means any file.
        QStringList mimeTypes;
        // Files by name instead, each filter a kind and its patterns ("Halvorn Space
        // (*.halvornspace)"), offered in this order: the panel then needs no MIME database,
        // which knows a type of our own only once it is installed.
        QStringList nameFilters;
        // A save panel for one file, new or existing, offering this name; the choice of folders,
        // several items or applications does not apply to it.
        bool save = false;
        QString suggestedName;
        // What a saved file is, in a few words for the panel's list of kinds ("Halvorn Space");
        // when empty, the desktop's name for the suggested name's type.
        QString kind;
        // The confirm button's label, a line telling what the choice is for, and the folder the
        // panel starts in; the panel's own when empty.
        QString prompt;
        QString message;
        QString startFolder;
        // A few words for the panel's title bar, with the message as a line inside the panel;
        // without them the message is the title.
        QString title;
        // The panel holds every window of the program until it closes, and pick() returns only
        // then, the choice already made.
        bool modal = false;
    };

    virtual ~FilePicker() = default;

    // Shows the panel and returns at once, or, for a modal request, once it has closed. `chosen`
    // is called with the chosen paths, in the panel's order, only when the user confirms; a
    // cancelled panel calls nothing.
    virtual void pick(const Request &request, std::function<void(const QStringList &)> chosen) = 0;
};
