#pragma once

#include "model/configuration/DockWidget.h"

#include <QString>
#include <QWidget>

class ContactListView;
class NativeProductivity;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class Spinner;
class WidgetPanel;

// The panel section of the Notes, Mail and Quick Contacts widgets, chosen by the widget's family:
// what the reader last read, the button that reads again, the reader's progress and its error
// sentence for the section. Quick Contacts adds a search by name and a star per contact that
// marks it a favourite in the widget's "favorites" option. Everything read is shown as plain
// text.
class NativeProductivityPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int noteLimit = 300;
    static constexpr int mailLimit = 280;
    static constexpr int contactLimit = 290;

    explicit NativeProductivityPanel(WidgetPanel &panel, QWidget *parent = nullptr);

    // The section's source key: "notes", "mail" or "contacts".
    const QString &sourceKey() const { return m_key; }
    bool isFavorite(const QString &id) const;
    // Marks the contact a favourite or takes the mark away, stored through the store.
    void toggle(const QString &id);

    QWidget *notesSection() const { return m_notes; }
    QWidget *mailSection() const { return m_mail; }
    QWidget *contactsSection() const { return m_contacts; }
    QLabel *noteTitle() const { return m_noteTitle; }
    QPlainTextEdit *noteBody() const { return m_noteBody; }
    QPushButton *notesButton() const { return m_notesButton; }
    QLabel *unreadLabel() const { return m_unread; }
    // The mail rows, in the reader's order.
    QList<QWidget *> mailRows() const;
    QLineEdit *search() const { return m_search; }
    ContactListView *contactList() const { return m_contactList; }
    Spinner *progress() const { return m_progress; }
    QLabel *errorLabel() const { return m_error; }

private:
    QWidget *buildNotes();
    QWidget *buildMail();
    QWidget *buildContacts();
    // The widget as the store holds it now, in whichever profile; the panel's own otherwise.
    DockWidget current() const;
    void evaluate();
    void showNotes();
    // The note text's height: its lines, at most noteLimit.
    int noteHeight() const;
    void showMail();
    void showContacts();

    WidgetPanel &m_panel;
    NativeProductivity &m_service;
    QString m_key;

    QWidget *m_notes = nullptr;
    QLabel *m_noteTitle = nullptr;
    QPlainTextEdit *m_noteBody = nullptr;
    QPushButton *m_notesButton = nullptr;

    QWidget *m_mail = nullptr;
    QLabel *m_unread = nullptr;
    QWidget *m_mailHolder = nullptr;
    QWidget *m_mailScroll = nullptr;
    QVBoxLayout *m_mailRows = nullptr;

    QWidget *m_contacts = nullptr;
    QLineEdit *m_search = nullptr;
    ContactListView *m_contactList = nullptr;

    Spinner *m_progress = nullptr;
    QLabel *m_error = nullptr;
};
