#include <windows.h>
#include <commctrl.h>

#include "config/config_state.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The log viewer's list view lives in the common controls.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    return ConfigMain(instance);
}
