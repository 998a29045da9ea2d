#pragma once

#include "ui/settings/SettingsSection.h"

#include <QList>
#include <QUuid>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SymbolButton;

// The profiles: how the dock switches between them, one row per profile (made active by its
// mark, renamed in place, deleted), and a new one made empty or as a copy of the active one.
class ProfilesSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit ProfilesSection(AppStore &store, QWidget *parent = nullptr);

    // The parts of one profile's row.
    struct Row
    {
        QUuid profile;
        SymbolButton *mark = nullptr;
        QLineEdit *name = nullptr;
        QLabel *count = nullptr;
        SymbolButton *remove = nullptr;
    };
    const QList<Row> &rows() const { return m_rows; }
    QLineEdit *newName() const { return m_newName; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *duplicateButton() const { return m_duplicate; }

private:
    void showProfiles(const DockConfiguration &configuration);
    Row makeRow(const DockProfile &profile);

    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QList<Row> m_rows;
    QLineEdit *m_newName;
    QPushButton *m_create;
    QPushButton *m_duplicate;
};
