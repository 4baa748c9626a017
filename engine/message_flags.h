// The media bits of a message type's flags setting.
#pragma once

enum MEDIA_BIT { MediaMessageBox = 1, MediaConsole = 2, MediaEventLog = 4, MediaLogFile = 8 };

// "BOX", "CONSOLE", "APPLOG" and "LOGFILE" joined by "+", in any case, as
// media bits; unknown words add nothing.
int ParseMessageFlagWords(const char* text);
