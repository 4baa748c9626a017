// Resource ids of the library's own dialogs.
#pragma once

#define IDD_KORVEL_LANGUAGE 100
#define IDC_KORVEL_LANGUAGES 1001
