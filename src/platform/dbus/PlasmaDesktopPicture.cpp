/*
 * Sets the wallpaper by generating a short script and having the Plasma shell evaluate it over
 * D-Bus. Building the text needs no bus and is kept apart from sending it, which first refuses
 * requests for a single display and afterwards turns an error reply into a DomainError.
 */
#include "platform/dbus/PlasmaDesktopPicture.h"

#include "model/common/DomainError.h"
#include "platform/dbus/DBusCalls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

PlasmaDesktopPicture::PlasmaDesktopPicture(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QString PlasmaDesktopPicture::script(const QString &path)
{
    // A one-element array is the JSON text of the string; its brackets come off.
    const QByteArray array
        = QJsonDocument(QJsonArray { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) })
              .toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    // Order matters inside the loop: writeConfig writes to whichever group is current, so the
    // plugin's group is selected first.
    return u"const image = "_s + literal
        + u";\n"
          "for (const desktop of desktops()) {\n"
          "    desktop.wallpaperPlugin = \"org.kde.image\";\n"
          "    desktop.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
          "    desktop.writeConfig(\"Image\", image);\n"
          "}\n"_s;
}

QCoro::Task<> PlasmaDesktopPicture::set(QString path, QString output)
{
    // The script loops over all desktops, so a named output could not be honoured.
    if (!output.isEmpty()) {
        throw DomainError(u"This desktop shows one picture on every display. Choose All displays."_s);
    }
    // Literals stay out of co_await expressions, which GCC 12 miscompiles.
    const QString shell = u"org.kde.plasmashell"_s;
    const QString shellPath = u"/PlasmaShell"_s;
    const QString interface = u"org.kde.PlasmaShell"_s;
    const QString method = u"evaluateScript"_s;
    const QVariantList arguments { script(path) };
    const QDBusMessage answer
        = co_await DBusCalls::call(m_bus, shell, shellPath, interface, method, arguments, 10'000);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        const QString action = u"Setting the desktop picture"_s;
        const QString service = u"the Plasma desktop"_s;
        throw DomainError(DBusCalls::failure(answer, action, service));
    }
}
