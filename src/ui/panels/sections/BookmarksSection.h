#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ToneLabel;
class WidgetPanel;

// Web addresses kept in the widget's "urls" option: typed and saved, opened in the browser with
// a click, removed with the cross beside them.
class BookmarksSection : public QWidget
{
    Q_OBJECT

public:
    explicit BookmarksSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QLineEdit *inputField() const { return m_input; }
    QPushButton *saveButton() const { return m_save; }
    QString output() const;
    // The addresses shown, in order.
    QStringList shown() const { return m_shown; }

    // Saves the typed address when it is an http or https address with a host.
    void addBookmark();
    // Opens a saved address in the browser, when it still is an http or https address; where
    // the desktop has no browser, the store's error says so.
    bool open(const QString &address);
    void remove(const QString &address);

private:
    void evaluate();

    WidgetPanel &m_panel;
    QLineEdit *m_input;
    QPushButton *m_save;
    QWidget *m_rowsHolder;
    QVBoxLayout *m_rows;
    ToneLabel *m_message;
    QStringList m_shown;
};
