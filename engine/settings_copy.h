// The process's copy of the Settings values that reports and the idle
// second read all the time. A registry change notification on the settings
// key, armed again after every change, keeps it current, so a change of the
// media, the level or the log path applies to the next report without any
// report reading the registry. The copy follows a change of the registry
// root, and a write through WriteRegistryText in this process marks it
// stale at once, so the next report of this process sees that write.
#pragma once

#include <cstdint>

#include "engine/copied_settings.h"

// The current value of a copied setting (its EffectiveSettingValue).
int32_t CopiedServiceSetting(COPIED_SETTING id);

// The copied value of valueName when it is one of the copied settings, else
// the registry's, with fallback for a missing value.
int32_t ReadCopiedServiceSetting(const char* valueName, int32_t fallback);

// Settings\LogFile, or the program's path with ".log" in place of its
// extension when that is blank.
void CopiedLogFileName(char* out, int capacity);

// The next reader reads the registry again.
void MarkSettingsCopyStale();
