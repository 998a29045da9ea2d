#pragma once

#include <QWidget>

class QLabel;
class SpaceImportModel;

// The Spaces window: the Space that was opened, or why it cannot be used.
class SpaceImportView : public QWidget
{
    Q_OBJECT

public:
    explicit SpaceImportView(SpaceImportModel &model, QWidget *parent = nullptr);

private:
    void modelChanged();

    SpaceImportModel &m_model;
    QLabel *m_name;
    QLabel *m_message;
};
