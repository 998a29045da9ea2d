#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class FileSearch;
class BoundedScroll;
class QLabel;
class QLineEdit;
class QPushButton;
class Spinner;
class QVBoxLayout;
class WidgetPanel;

// The search section: the web variant hands the typed text to a web search engine in the default
// browser; the file variant finds names under the home folder and opens what is clicked.
class SearchSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listLimit = 300;

    explicit SearchSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // The engine's address with the text as its one parameter "q"; the text is not trimmed.
    static QUrl webAddress(const QString &text);

    bool isWeb() const { return m_web; }
    QLineEdit *field() const { return m_field; }
    QPushButton *searchButton() const { return m_button; }
    // Null in the web variant.
    FileSearch *search() const { return m_search; }
    QLabel *messageLabel() const { return m_message; }
    // Null in the web variant.
    Spinner *spinner() const { return m_spinner; }
    // The buttons of the listed files, in order.
    QList<QWidget *> rows() const { return m_rows; }

    // Return in the field, or the button: the web search or the file search.
    void submit();
    // Opens the engine with the field's text; an empty field does nothing.
    void searchWeb();

private:
    void showSearch();

    WidgetPanel &m_panel;
    bool m_web;
    QLineEdit *m_field;
    QPushButton *m_button;
    FileSearch *m_search = nullptr;
    Spinner *m_spinner = nullptr;
    QLabel *m_message = nullptr;
    QVBoxLayout *m_list = nullptr;
    BoundedScroll *m_scroll = nullptr;
    QList<QWidget *> m_rows;
};
