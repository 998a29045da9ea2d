// Precompiled for the services' tests: Qt Network joins the platform's headers.
#pragma once

#include "support/PlatformTestPch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
