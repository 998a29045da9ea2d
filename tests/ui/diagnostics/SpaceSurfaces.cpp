/*
 * Builds one drawable surface for each state of the Space import window, with no store, no real
 * file and no click. surfaces() pairs each name with a state and a factory that calls
 * spaceWindow() when it is invoked. That function makes a fresh model, brings it to the wanted
 * state by calling its methods directly, and then lays the view over it.
 */
#include "ui/diagnostics/SpaceSurfaces.h"

#include "platform/FilePicker.h"
#include "services/spaces/SpaceImportModel.h"
#include "ui/spaces/SpaceImportView.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The tests never click "Choose…".
class NoFilePicker : public FilePicker
{
public:
    void pick(const Request &, std::function<void(const QStringList &)>) override { }
};

enum class State
{
    empty,
    previewed,
    applied,
    failed,
};

// A Space that shows every part of the description.
SpacePreview samplePreview()
{
    SpacePreview preview;
    preview.space.name = u"Studio"_s;
    preview.space.author = u"Ana Lindqvist"_s;
    for (const QString &kind : { u"digitalClock"_s, u"weatherCurrent"_s, u"appLauncher"_s }) {
        preview.space.widgets.append(SpaceWidget { kind, QString(), {}, std::nullopt, std::nullopt });
    }
    preview.images.insert(u"background"_s, QByteArray());
    preview.images.insert(u"icon"_s, QByteArray());
    preview.missingApplications = { u"org.example.VeryLongApplicationNameThatDoesNotFitOnOneLine.Editor"_s };
    preview.dropped
        = { u"a picture that wasn't readable"_s, u"an unknown widget (“\u2068holoDeck\u2069”)"_s };
    return preview;
}

// The view over a model of its own, which goes with it.
std::unique_ptr<QWidget> spaceWindow(State state)
{
    // Static because the model is handed the picker by reference and lives on in the returned
    // window after this function ends.
    static NoFilePicker files;
    auto holder = std::make_unique<QWidget>();
    // Applying adds nothing to a store: the callback just answers with a fresh identifier.
    auto *model = new SpaceImportModel(
        files, [](const SpacePreview &) { return QUuid::createUuid(); }, holder.get());
    switch (state) {
    case State::empty:
        break;
    case State::previewed:
        model->publish(samplePreview());
        break;
    case State::applied:
        // apply() takes no argument and works on what was published, so the preview has to come
        // first.
        model->publish(samplePreview());
        model->apply();
        break;
    case State::failed:
        model->publish(u"That file isn't a Space, or it is damaged."_s);
        break;
    }
    auto *layout = new QVBoxLayout(holder.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SpaceImportView(*model, holder.get()));
    return holder;
}

} // namespace

namespace SpaceSurfaces {

QList<Chrome::Surface> surfaces()
{
    QList<Chrome::Surface> result;
    const QList<std::pair<QString, State>> states { { u"empty"_s, State::empty },
                                                    { u"previewed"_s, State::previewed },
                                                    { u"applied"_s, State::applied },
                                                    { u"failed"_s, State::failed } };
    for (const auto &[name, state] : states) {
        // The state is copied into the factory, which may run after `states` is gone. The name
        // gets a prefix, so `empty` becomes `spaces-empty`.
        result.append({ u"spaces-"_s + name, double(SpaceImportView::contentWidth),
                        double(SpaceImportView::contentHeight), false,
                        [state = state](AppStore &, ColorScheme) { return spaceWindow(state); } });
    }
    return result;
}

} // namespace SpaceSurfaces
