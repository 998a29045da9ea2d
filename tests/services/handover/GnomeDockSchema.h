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

// The dock's settings as Dash to Dock declares them, with one setting it never touches; the
// second schema bounds the show delay as some versions do.
inline const char schemas[] = R"(<schemalist>
  <schema id="org.gnome.shell.extensions.dash-to-dock" path="/org/gnome/shell/extensions/dash-to-dock/">
    <key name="dock-fixed" type="b"><default>false</default></key>
    <key name="autohide" type="b"><default>true</default></key>
    <key name="intellihide" type="b"><default>true</default></key>
    <key name="show-delay" type="d"><default>0.25</default></key>
    <key name="dock-position" type="s"><default>'BOTTOM'</default></key>
  </schema>
  <schema id="org.halvorn.test.ranged-dock" path="/org/halvorn/test/ranged-dock/">
    <key name="dock-fixed" type="b"><default>true</default></key>
    <key name="autohide" type="b"><default>false</default></key>
    <key name="intellihide" type="b"><default>false</default></key>
    <key name="show-delay" type="d"><range min="0" max="2"/><default>0.25</default></key>
    <key name="dock-position" type="s"><default>'BOTTOM'</default></key>
  </schema>
</schemalist>
)";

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

// Compiles the schemas into `folder` and points GSettings there, on dconf.
inline void install(const QString &folder)
{
    QFile file(folder + "/halvorn-test-docks.gschema.xml");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(schemas);
    file.close();
    QProcess compiler;
    compiler.start("glib-compile-schemas", { "--strict", folder });
    QVERIFY(compiler.waitForFinished(20000));
    QVERIFY2(compiler.exitCode() == 0, compiler.readAllStandardError().constData());
    qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(folder));
    qputenv("GSETTINGS_BACKEND", "dconf");
}

} // namespace GnomeDockSchema
