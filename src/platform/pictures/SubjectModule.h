#pragma once

#include <QImage>
#include <QtPlugin>

// What the background-removal module offers: the subject of a picture cut out of its
// background, by the one part of the program that links OpenCV.
class SubjectModule
{
public:
    enum class Outcome
    {
        // `subject` holds the subject on transparency, cropped to it.
        found,
        // The segmentation could not run on the picture.
        failed,
        // Nothing stands out from the background.
        nothing,
        // A subject was found but could not be cut out.
        inseparable,
    };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        QImage subject;
    };

    virtual ~SubjectModule() = default;

    // The subject of `picture` with the background transparent, cropped to the box around
    // everything found. Safe on any thread.
    virtual Result cutOut(const QImage &picture) const = 0;

    // The loaded module, or null (logged) when it cannot be loaded. Safe on any thread.
    static SubjectModule *load();
};

#define SubjectModule_iid "com.brackenfold.Halvorn.SubjectModule/1"
Q_DECLARE_INTERFACE(SubjectModule, SubjectModule_iid)
