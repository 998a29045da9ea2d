#pragma once

#include <QByteArray>
#include <QString>

// Starting the program when the user logs in: an XDG autostart entry "halvorn.desktop" in the
// autostart folder, whose Exec line runs this program's executable.
class LoginItem
{
public:
    static constexpr QLatin1StringView fileName { "halvorn.desktop" };

    // `folder` is the autostart folder; `executable` the absolute path the entry starts.
    LoginItem(QString folder, QString executable);

    // $XDG_CONFIG_HOME/autostart.
    static QString defaultFolder();

    QString path() const;
    // The entry's text.
    QByteArray entry() const;

    // Writes the entry atomically, creating the folder first. Throws IoError with what stood in
    // the way and what to do, as a clause that follows "could not … at login: ".
    void add() const;
    // Deletes the entry; an entry that is not there counts as removed. Throws IoError as add()
    // does.
    void remove() const;

private:
    QString m_folder;
    QString m_executable;
};
