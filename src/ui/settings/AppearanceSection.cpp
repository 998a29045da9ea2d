/*
 * Builds the Appearance page as cards whose controls are bound to fields of the dock's
 * configuration or its desktop options. Changes go out through those bindings, and followers bring
 * the stored state back to the style buttons and the background controls. A background picture
 * takes a longer path: the picker names a file, a worker reads and decodes it, and a handler on
 * the store's thread reports a refusal or stores the bytes. The store and the file watcher carry
 * that path, so it finishes even when the section is gone.
 */
#include "ui/settings/AppearanceSection.h"

#include "model/common/BoundedFile.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "model/settings/SettingsChoices.h"
#include "model/settings/SettingsMetrics.h"
#include "model/settings/SettingsSections.h"
#include "platform/FilePicker.h"
#include "services/icons/AssetStore.h"
#include "services/icons/DockBackgroundCache.h"
#include "services/icons/DockBackgroundService.h"
#include "store/AppStore.h"
#include "ui/UiLog.h"
#include "ui/panels/sections/PanelWork.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/DestructiveButton.h"
#include "ui/settings/DockStyleButton.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsSlider.h"
#include "ui/settings/SettingsText.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace SettingsMetrics;

namespace {

// A chosen picture as read and decoded off the main thread.
struct ChosenPicture
{
    // Tests false when the reading was refused, and then tells why. Its bytes, not the decoded
    // picture, are what the store is given.
    BoundedFile::Result file;
    // As the dock draws it at no blur; null when the file was refused or does not decode.
    QImage picture;
    // Why a file that was read does not decode.
    QString refusal;
};

// Runs on a worker, so it touches neither the store nor a widget: the path and limit come in by
// value, and failures go back inside the result. A refused file returns early with a null picture
// and an empty refusal text, because the reason is already in the file result.
ChosenPicture readPicture(const QString &path, qint64 limit)
{
    ChosenPicture chosen { BoundedFile::read(path, limit), {}, {} };
    if (!chosen.file) {
        return chosen;
    }
    // Decoded here, as the dock will draw it: a large picture takes a second.
    try {
        chosen.picture = DockBackgroundService::image(chosen.file.bytes, 0);
    } catch (const DomainError &refused) {
        // This message is shown to the user as it stands. The text of other exceptions goes to the
        // log, and the user gets a general sentence in its place.
        chosen.refusal = refused.message();
    } catch (const std::exception &failure) {
        qCWarning(lcShell) << "A chosen background did not decode:" << failure.what();
        chosen.refusal = u"That image couldn't be decoded. It may be damaged."_s;
    }
    return chosen;
}

SettingsCard *paddedCard(const QString &title)
{
    return new SettingsCard(title, QString(), SettingsCard::Content::padded);
}

} // namespace

// Adds the cards in the order they appear on the page. Each control is given a binding that reads
// and writes one setting, so the constructor holds no copy of the configuration. The style grid
// and the background card also need followers, since their state is more than one control's value.
AppearanceSection::AppearanceSection(AppStore &store, QWidget *parent)
    : SettingsSection(store, SettingsSections::shown(u"Appearance"_s).cardSpacing, parent)
{
    auto *styleCard = paddedCard(u"Dock Style"_s);
    auto *grid = new QWidget(styleCard);
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(Theme::defaultSpacing);
    cells->setVerticalSpacing(styleRowSpacing);
    for (const SettingsChoices::DockStyle &style : SettingsChoices::dockStyles()) {
        auto *button = new DockStyleButton(style, grid);
        // The count before the append is the new button's place in the grid, filled row by row.
        // With three columns, for instance, index 4 gives row 1, column 1.
        const int index = int(m_styles.size());
        cells->addWidget(button, index / styleColumns, index % styleColumns);
        m_styles.append(button);
        // Chosen again, it is written again: the dock redraws from the stored style.
        connect(button, &QAbstractButton::clicked, this,
                [this, value = style.value] { change([&](DockConfiguration &c) { c.style = value; }); });
    }
    styleCard->add(grid);
    add(styleCard);
    // A click does not check a button by itself, so this comparison with the stored style is what
    // moves the outline. Every button is set each time, which also clears the one chosen before.
    follow([this](const DockConfiguration &c) {
        for (DockStyleButton *button : std::as_const(m_styles)) {
            button->setChosen(button->style().value == c.style);
        }
    });

    auto *background = paddedCard(u"Dock Background"_s);
    auto *buttons = new QWidget(background);
    auto *line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_choose = new QPushButton(u"Choose Picture…"_s, buttons);
    m_remove = new DestructiveButton(u"Remove"_s, buttons);
    m_remove->setToolTip(u"Remove the background picture"_s);
    line->addWidget(m_choose);
    line->addWidget(m_remove);
    line->addStretch();
    background->add(buttons);
    // Both sliders are always created and bound; the follower below shows them only while there is
    // a picture for them to act on.
    m_blur = slider(u"Blur"_s, 0, maximumBackgroundBlur, u"px"_s,
                    SettingBinding<double>::desktop(&DesktopOptions::backgroundBlur));
    m_darken = slider(u"Darken"_s, 0, maximumBackgroundDim, u"%"_s,
                      SettingBinding<double>::desktop(&DesktopOptions::backgroundDim));
    background->add(m_blur);
    background->add(m_darken);
    m_note = SettingsText::caption(QString(), background);
    background->add(m_note);
    add(background);
    connect(m_choose, &QPushButton::clicked, this, &AppearanceSection::chooseBackground);
    // In the constructor the plain name store means the parameter, so the accessor has to be
    // reached through this.
    connect(m_remove, &QPushButton::clicked, this, [this] { this->store().clearBackgroundImage(); });
    // An empty backgroundImage means that no picture is set. The note has its own condition, since
    // its text comes from the whole configuration and may be there or not in either case.
    follow([this](const DockConfiguration &c) {
        const bool picture = !c.desktopOptions().backgroundImage.isEmpty();
        m_remove->setVisible(picture);
        m_blur->setVisible(picture);
        m_darken->setVisible(picture);
        const QString text = SettingsChoices::backgroundNote(c);
        m_note->setText(text);
        m_note->setVisible(!text.isEmpty());
    });

    auto *size = paddedCard(u"Size & Spacing"_s);
    size->add(slider(u"Dock scale"_s, DockConfiguration::minimumScale, DockConfiguration::maximumScale,
                     u"×"_s, SettingBinding<double>::field(&DockConfiguration::scale)));
    size->add(slider(u"Widget spacing"_s, 0, DockConfiguration::maximumSpacing, u"px"_s,
                     SettingBinding<double>::field(&DockConfiguration::spacing)));
    size->add(choice(u"When widgets don't fit"_s,
                     { { u"Scroll"_s, u"scroll"_s }, { u"Adapt Size"_s, u"fit"_s } },
                     SettingBinding<QString>::field(&DockConfiguration::overflow)));
    add(size);

    auto *windows = paddedCard(u"Windows & Transparency"_s);
    windows->add(choice(u"Window appearance"_s,
                        { { u"Auto"_s, u"system"_s }, { u"Light"_s, u"light"_s }, { u"Dark"_s, u"dark"_s } },
                        SettingBinding<QString>::field(&DockConfiguration::appAppearance)));
    windows->add(toggleLine(u"Reduce transparency"_s,
                            SettingBinding<bool>::desktop(&DesktopOptions::reduceTransparency)));
    windows->add(
        SettingsText::caption(u"Also follows the desktop's reduce-transparency setting."_s, windows));
    add(windows);

    auto *widgets = paddedCard(u"Widgets & App Icons"_s);
    // The choice works with strings while the field is a bool, so this binding translates both
    // ways. Any string other than "true" is written as false.
    widgets->add(
        choice(u"Widget colors"_s, { { u"Colorful"_s, u"false"_s }, { u"Monochrome"_s, u"true"_s } },
               { [](const DockConfiguration &c) { return c.monochrome ? u"true"_s : u"false"_s; },
                 [](DockConfiguration &c, const QString &value) { c.monochrome = value == u"true"_s; } }));
    widgets->add(toggleLine(u"Tile fills"_s, SettingBinding<bool>::field(&DockConfiguration::tiles)));
    // Borders follow the fills until they are set once.
    widgets->add(toggleLine(
        u"Tile borders"_s,
        { &SettingsChoices::tileBorders, [](DockConfiguration &c, const bool &on) { c.tileBorders = on; } }));
    widgets->add(choice(u"App icons"_s,
                        { { u"Default"_s, u"default"_s },
                          { u"Auto"_s, u"auto"_s },
                          { u"Dark"_s, u"dark"_s },
                          { u"Monochrome"_s, u"monochrome"_s } },
                        SettingBinding<QString>::desktop(&DesktopOptions::appIconStyle)));
    add(widgets);
}

// Returns as soon as the picker has been asked; the rest happens in two later steps, first the
// picker's answer and then the end of the reading. Without a picker in the environment the call
// does nothing.
void AppearanceSection::chooseBackground()
{
    FilePicker *picker = store().environment().filePicker;
    if (!picker) {
        return;
    }
    FilePicker::Request request;
    request.mimeTypes = { u"image/png"_s, u"image/jpeg"_s, u"image/heic"_s };
    request.prompt = u"Choose"_s;
    request.message = u"Pick a picture to sit behind the dock."_s;
    // The answer comes when the panel closes; the store outlives the section.
    AppStore *target = &store();
    picker->pick(request, [target](const QStringList &paths) {
        // No path means nothing was picked, and the present background stays as it is.
        if (paths.isEmpty()) {
            return;
        }
        // The bare file name, without its folders, is used in the messages and handed to the store
        // with the bytes.
        const QString name = QFileInfo(paths.first()).fileName();
        // Asked for here, before the work starts, so that the worker receives a plain number and
        // never reaches into the store.
        const qint64 limit = target->assets().itemLimit();
        // Read and decoded off the main thread, and only a regular file within the picture
        // limit: a FIFO, a huge file or a large picture chosen here never holds the windows.
        auto *reading = new QFutureWatcher<ChosenPicture>(target);
        // Connected before setFuture, so that a reading that ends at once is not missed. The store
        // is the watcher's parent and also the connection's context: if it is destroyed first, the
        // watcher goes with it and the handler does not run.
        QObject::connect(reading, &QFutureWatcherBase::finished, target, [target, reading, name] {
            // Deferred because the watcher is still emitting the signal that runs this handler.
            // Asking for it first covers each of the early returns below.
            reading->deleteLater();
            const ChosenPicture chosen = reading->result();
            const BoundedFile::Result &file = chosen.file;
            // Tested ahead of the general refusal because it has a message of its own, with the
            // file's name and size.
            if (file.refusal == BoundedFile::Refusal::tooLarge) {
                target->setError(target->assets().tooLarge(name, file.size));
                return;
            }
            if (!file) {
                target->setError(u"The picture could not be read: "_s
                                 + BoundedFile::reason(file, DisplayText::quoted(name)) + u"."_s);
                return;
            }
            // The file was read but gave no picture, so nothing is stored and the previous
            // background remains.
            if (chosen.picture.isNull()) {
                target->setError(chosen.refusal);
                return;
            }
            try {
                // Must come before the cache is filled: the key used there is the backgroundImage
                // the configuration holds after this call. Each failure returns, so a picture that
                // was not stored is not cached under the key of another.
                target->setBackgroundImage(file.bytes, name);
            } catch (const DomainError &refused) {
                target->setError(refused.message());
                return;
            } catch (const std::exception &failure) {
                qCWarning(lcShell) << "A chosen background could not be kept:" << failure.what();
                target->setError(u"That picture couldn't be kept behind the dock."_s);
                return;
            }
            // The dock's first drawing of it takes what was decoded.
            DockBackgroundCache::shared().keep(target->config().desktopOptions().backgroundImage,
                                               chosen.picture);
        });
        // Starts the work. The lambda owns its copy of the path, since the list it came from is
        // gone once this callback returns.
        reading->setFuture(
            PanelWork::run([path = paths.first(), limit] { return readPicture(path, limit); }));
    });
}
