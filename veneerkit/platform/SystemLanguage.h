#pragma once
// The system's default language as a Windows language identifier, read from the locale.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QtGlobal>

namespace vk::platform {

// From LC_ALL, else LC_MESSAGES, else LANG: zh_CN 2052, zh_SG 4100, zh_TW 1028, zh_HK 3076,
// anything else (and no locale at all) 1033.
VENEERKIT_API quint16 systemDefaultLangId();

} // namespace vk::platform
