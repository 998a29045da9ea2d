#pragma once

#include "platform/gsettings/GSettingsKeys.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// Dash to Dock's settings for tests: a schema of our own with the names and types of the
// settings the hand-over reaches, compiled into a folder that GSETTINGS_SCHEMA_DIR then names.
namespace GnomeDockSchema {

inline const QString dashToDock = "org.gnome.shell.extensions.dash-to-dock";
inline const QString rangedDock = "org.halvorn.test.ranged-dock";
inline const QStringList dockKeys { "autohide", "dock-fixed", "dock-position", "intellihide", "show-delay" };

// Every setting of the schema: "name=value" with the user's value as GVariant text, or
// "name=default" where the user set none.
inline QStringList userValues(const QString &schema = dashToDock)
{
    const std::unique_ptr<GSettingsKeys> keys = GSettingsKeys::open(schema);
    if (!keys) {
        return { "no schema " + schema };
    }
    QStringList values;
    for (const QString &key : dockKeys) {
        values.append(key + '=' + keys->userValue(key).value_or("default"));
    }
    return values;
}

// Sets the listed settings ("name=value") and resets every other.
inline void setUserValues(const QStringList &values, const QString &schema = dashToDock)
{
    const std::unique_ptr<GSettingsKeys> keys = GSettingsKeys::open(schema);
    QVERIFY(keys);
    for (const QString &key : dockKeys) {
        QVERIFY(keys->reset(key));
    }
    for (const QString &entry : values) {
        const qsizetype equals = entry.indexOf('=');
        QVERIFY(keys->set(entry.left(equals), entry.mid(equals + 1)));
    }
    keys->sync();
}

// Compiles the schemas of halvorn-test-docks.gschema.xml into `folder` and points GSettings
// there, on dconf. The file holds the dock's settings as Dash to Dock declares them, with one
// setting it never touches, and a second schema that bounds the show delay as some versions do.
inline void install(const QString &folder)
{
    QVERIFY(QFile::copy(HALVORN_TEST_DOCK_SCHEMAS, folder + "/halvorn-test-docks.gschema.xml"));
    QProcess compiler;
    compiler.start("glib-compile-schemas", { "--strict", folder });
    QVERIFY(compiler.waitForFinished(20000));
    QVERIFY2(compiler.exitCode() == 0, compiler.readAllStandardError().constData());
    qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(folder));
    qputenv("GSETTINGS_BACKEND", "dconf");
}

} // namespace GnomeDockSchema
