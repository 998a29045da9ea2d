#pragma once

#include "model/configuration/DockConfiguration.h"
#include "model/configuration/DockWidget.h"

#include <QString>
#include <functional>
#include <optional>

// What the editor's Save does before the store takes the widget: it completes a Codex widget's
// local connection, puts a provider widget into its service's native connection, checks the
// timer duration, the water goal and the endpoint, checks the whole configuration with the
// widget in place, and then names the newly typed credential the keyring is to hold. Everything
// that can refuse runs before the credential is named, so a refusal leaves the keyring, like
// the configuration, as it was; the caller writes the credential (off its own thread, as the
// keychain does) before the store takes the widget.
class EditorSave
{
public:
    // Where the installed Codex is looked for, and what counts as one.
    struct Codex
    {
        // The first executable at the usual install places; empty when there is none.
        std::function<QString()> defaultExecutable;
        std::function<bool(const QString &path)> isExecutable;
    };
    // The Codex of this computer.
    static Codex installedCodex();
    // An absolute path to a file the Codex reader would run: a regular executable file that only
    // the user or the system can have changed; a folder never counts.
    static bool isUsableCodex(const QString &path);

    // The credential field: what it holds and whether the user edited it.
    struct Credential
    {
        QString text;
        bool edited = false;
    };

    // A credential for the keyring, under the account it belongs to; an empty text deletes it.
    struct CredentialWrite
    {
        QString text;
        QString account;
        bool operator==(const CredentialWrite &) const = default;
    };

    explicit EditorSave(Codex codex = installedCodex());

    // Runs the steps on the draft in order. Each change is made to `draft` at once, so after a
    // refusal (DomainError with the sentence to show) the draft keeps what the steps before it
    // made of it. `original` is the widget as the editor opened it; `configuration` the one the
    // draft goes into. Returns the credential to write once every step passed, if any.
    std::optional<CredentialWrite> prepare(DockWidget &draft, const DockWidget &original,
                                           const Credential &credential,
                                           const DockConfiguration &configuration) const;

    // Whether the widget's data is fetched again once it is saved.
    static bool refreshes(const DockWidget &widget);

private:
    Codex m_codex;
};
