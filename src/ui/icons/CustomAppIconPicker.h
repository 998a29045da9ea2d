#pragma once

#include <QIcon>
#include <QWidget>

class AppStore;

// The app icon editor: shows the app's icon and puts its own icon back.
class CustomAppIconPicker : public QWidget
{
    Q_OBJECT

public:
    // `identity`: what the custom icon is stored under; `appName` as the user sees it.
    CustomAppIconPicker(AppStore &store, const QString &identity, const QString &appName, const QIcon &currentIcon,
                        QWidget *parent = nullptr);

private:
    AppStore &m_store;
    QString m_identity;
};
