/*
 * Runs the updater only when the build's settings, the benchmark switch and the installation's
 * place all allow it, and keeps a copy of its state for the views. The constructor takes these
 * decisions in order and stops at the first obstacle, which leaves m_updater null. From then on
 * state flows in through queued calls that end in assign(), and the updater asks its questions
 * through the private delegate methods. current() hands the views either the registered controller
 * or the inert one.
 */
#include "services/updates/UpdateController.h"

#include "services/updates/UpdateEligibility.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

// A build number stored as anything but a string is read as empty text, which gives 0, so a feed
// item with a positive build then counts as newer.
UpdateController::UpdateController(Setup setup, QObject *parent)
    : QObject(parent)
    , m_currentBuild(UpdateEligibility::buildNumber(setup.info.value(BuildInfoKey::buildNumber).typeId()
                                                            == QMetaType::QString
                                                        ? setup.info.value(BuildInfoKey::buildNumber).toString()
                                                        : QString()))
    , m_systemVersion(std::move(setup.systemVersion))
{
    // Judged before the first return, so that installability() tells the truth even where updates
    // are off for another reason.
    m_installability = UpdateInstallabilities::judge(setup.bundle, setup.location);
    const auto settings = UpdateConfiguration::read(setup.info);
    if (const auto *problem = std::get_if<UpdateProblem>(&settings)) {
        // Wrong settings are told; a build made without any stays silent.
        if (*problem == UpdateProblem::misconfigured) {
            m_notice = UpdateProblems::message(*problem);
        }
        return;
    }
    // Kept from here on, even if a later check turns updates off, so reports can still show the
    // settings.
    m_configuration = std::get<UpdateConfiguration>(settings);
    if (setup.benchmarking) {
        return;
    }
    if (m_installability != UpdateInstallability::ready) {
        m_notice = UpdateInstallabilities::notice(m_installability);
        return;
    }
    if (!setup.updater) {
        m_notice = UpdateProblems::message(UpdateProblem::cannotStart);
        return;
    }
    // The delegate and the connections come before start(), so that a question or announcement
    // made while starting finds its receiver.
    m_updater = setup.updater;
    m_updater->setDelegate(this);
    mirror();
    if (!m_updater->start()) {
        m_notice = UpdateProblems::message(UpdateProblem::cannotStart);
    }
}

UpdateController::~UpdateController()
{
    // The updater is borrowed, not owned: it must still be alive here, and it must not keep a
    // pointer to a destroyed delegate.
    if (m_updater) {
        m_updater->setDelegate(nullptr);
    }
}

UpdateController &UpdateController::inert()
{
    // Built on the first call, which needs an existing application object; that object becomes the
    // parent and bounds the controller's life. The setup carries no updater, so m_updater stays
    // null.
    static UpdateController *controller = [] {
        Setup setup;
        setup.bundle = UpdateInstallabilities::bundleOf(QCoreApplication::applicationDirPath());
        return new UpdateController(std::move(setup), QCoreApplication::instance());
    }();
    return *controller;
}

namespace {

QPointer<UpdateController> &running()
{
    // The QPointer clears itself when the controller is destroyed, so current() falls back to the
    // inert one without a call to setCurrent().
    static QPointer<UpdateController> controller;
    return controller;
}

} // namespace

UpdateController &UpdateController::current()
{
    return running() ? *running() : inert();
}

void UpdateController::setCurrent(UpdateController *controller)
{
    running() = controller;
}

template<typename T>
void UpdateController::assign(T &field, const T &value)
{
    // Equal values emit nothing, so a value that arrives both by signal and with the first
    // delivery is announced once.
    if (field != value) {
        field = value;
        Q_EMIT changed();
    }
}

void UpdateController::mirror()
{
    // The updater may announce from another thread: every value is handed to this one, so the
    // published values move a turn of the event loop after the updater's.
    const auto deliver = [this](auto apply) { QMetaObject::invokeMethod(this, apply, Qt::QueuedConnection); };
    // `this` is the context of each connection, so calls still queued when the controller is
    // destroyed are dropped.
    connect(m_updater, &Updater::canCheckChanged, this,
            [this](bool value) { assign(m_canCheck, value); }, Qt::QueuedConnection);
    connect(m_updater, &Updater::automaticChecksChanged, this,
            [this](bool value) { assign(m_automaticChecks, value); }, Qt::QueuedConnection);
    connect(m_updater, &Updater::automaticDownloadsChanged, this,
            [this](bool value) { assign(m_automaticDownloads, value); }, Qt::QueuedConnection);
    connect(m_updater, &Updater::lastCheckedChanged, this, [this](const QDateTime &when) {
        assign(m_lastChecked, when.isValid() ? std::optional(when) : std::nullopt);
    }, Qt::QueuedConnection);
    // The current values, delivered the same way.
    const bool canCheckNow = m_updater->canCheck();
    const bool checks = m_updater->automaticChecks();
    const bool downloads = m_updater->automaticDownloads();
    const QDateTime last = m_updater->lastChecked();
    deliver([this, canCheckNow, checks, downloads, last] {
        assign(m_canCheck, canCheckNow);
        assign(m_automaticChecks, checks);
        assign(m_automaticDownloads, downloads);
        assign(m_lastChecked, last.isValid() ? std::optional(last) : std::nullopt);
    });
}

void UpdateController::check()
{
    // m_canCheck is the mirrored value and starts false, so a request made before the first
    // delivery is ignored.
    if (!m_canCheck || !m_updater) {
        return;
    }
    m_updater->checkForUpdates();
}

std::optional<QUrl> UpdateController::feedAddress() const
{
    return m_configuration ? std::optional(m_configuration->feed) : std::nullopt;
}

QByteArray UpdateController::publicKey() const
{
    return m_configuration ? QByteArray::fromBase64(m_configuration->publicKey.toLatin1()) : QByteArray();
}

std::optional<qsizetype> UpdateController::bestItem(const QList<UpdateItem> &items) const
{
    // Unfit items are marked and not dropped: the index best() returns must also be the index in
    // `items`. With a current build of 12 and offered builds 11, 14 and 13, all runnable and on
    // the default channel, the answer is 1.
    QList<UpdateEligibility::Candidate> candidates;
    candidates.reserve(items.size());
    for (const UpdateItem &item : items) {
        candidates.append({ UpdateEligibility::buildNumber(item.version),
                            UpdateEligibility::admits(item.minimumSystemVersion, item.maximumSystemVersion,
                                                      m_systemVersion),
                            item.channel });
    }
    return UpdateEligibility::best(candidates, m_currentBuild);
}

void UpdateController::willInstall()
{
    // Directly connected receivers have finished by the time this returns to the updater; a queued
    // one would run only later.
    Q_EMIT replacementPending();
}
