#include "ui/icons/CustomAppIconPicker.h"

#include "model/common/DisplayText.h"
#include "store/AppStore.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CustomAppIconPicker::CustomAppIconPicker(AppStore &store, const QString &identity, const QString &appName,
                                         const QIcon &currentIcon, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_identity(identity)
{
    auto *icon = new QLabel(this);
    icon->setPixmap(currentIcon.pixmap(96, 96));
    auto *name = new QLabel(DisplayText::clipped(appName), this);
    name->setTextFormat(Qt::PlainText);
    name->setFont(Theme::textFont(Theme::TextSize::title, Theme::TextWeight::bold, Theme::TextFace::rounded));
    auto *reset = new QPushButton(QStringLiteral("Use the App's Own Icon"), this);
    auto *header = new QHBoxLayout;
    header->addWidget(icon);
    header->addWidget(name, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 32, 24, 24);
    layout->addLayout(header);
    layout->addStretch();
    layout->addWidget(reset, 0, Qt::AlignRight);
    connect(reset, &QPushButton::clicked, this, [this] { m_store.resetCustomIcon(m_identity); });
}
