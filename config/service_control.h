// The service control group of the settings dialog: state text, lamp and
// the start and stop buttons.
#pragma once

#include <windows.h>

#include "config/config_state.h"

int ShowServiceStatus(CONFIG_DIALOG* state);
void UpdateServiceButtons(CONFIG_DIALOG* state);
INT_PTR PaintStatusLamp(CONFIG_DIALOG* state);
void StartServerService(CONFIG_DIALOG* state);
void StopServerService(CONFIG_DIALOG* state);
// The lamp's colour for a service state.
COLORREF LampColour(int32_t state);

// The pause between two status queries of a wait; tests replace it so that
// a wait that runs out costs no wall-clock time. Null restores Sleep.
typedef void (*SERVICE_PAUSE)(DWORD milliseconds);
void SetServicePause(SERVICE_PAUSE pause);
