#pragma once

#include <QWidget>

// The folder icons window: choose a folder to give it an icon from the library.
class FolderIconPicker : public QWidget
{
    Q_OBJECT

public:
    explicit FolderIconPicker(QWidget *parent = nullptr);
};
