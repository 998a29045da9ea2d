#pragma once

#include <QPushButton>
#include <QWidget>

class QLabel;
class VoiceLibraryView;
class WidgetPanel;

// The voice memo section: recording through the store, the memo folder, and the memo list.
class VoiceSection : public QWidget
{
    Q_OBJECT

public:
    explicit VoiceSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QLabel *status() const { return m_status; }
    QPushButton *recordButton() const { return m_record; }
    QPushButton *folderButton() const { return m_folder; }
    VoiceLibraryView *library() const { return m_library; }

    // Creates the memo folder when it is missing and opens it.
    void openFolder();

private:
    void evaluate();

    WidgetPanel &m_panel;
    QLabel *m_status;
    QPushButton *m_record;
    QPushButton *m_folder;
    VoiceLibraryView *m_library;
};
