#include "ui/icons/FolderIconPicker.h"

#include "ui/theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

FolderIconPicker::FolderIconPicker(QWidget *parent)
    : QWidget(parent)
{
    auto *title = new QLabel(QStringLiteral("Folder Icons"), this);
    title->setFont(
        Theme::textFont(Theme::TextSize::title, Theme::TextWeight::bold, Theme::TextFace::rounded));
    auto *text = new QLabel(QStringLiteral("Drop a folder here to give it a new icon."), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 32, 24, 24);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch();
}
