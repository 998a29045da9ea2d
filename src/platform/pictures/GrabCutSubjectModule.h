#pragma once

#include "platform/pictures/SubjectModule.h"

#include <QObject>

// The background-removal module: OpenCV's GrabCut, told that the picture's border is
// background. A heuristic: it finds one thing in front of a plain or soft background well, and
// a busy scene poorly.
class GrabCutSubjectModule : public QObject, public SubjectModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SubjectModule_iid)
    Q_INTERFACES(SubjectModule)

public:
    Result cutOut(const QImage &picture) const override;
};
