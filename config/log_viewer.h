// The log viewer: the service's log newest first, filtered by level.
#pragma once

#include <windows.h>

#include "config/log_line_parser.h"

// ShowLogViewer owns it for as long as the dialog runs. Its address travels as the dialog's
// creation parameter and then sits in the window's user data. window and list are null until
// InitLogViewer sets them.
struct VIEWLOG_DIALOG {
    char path[512];
    int DisplayErrors;
    int DisplayWarnings;
    int DisplayInfos;
    HWND window;
    HWND list;
};

void ShowLogViewer(HWND parent, const char* path);
extern "C" INT_PTR CALLBACK ViewLogCallback(HWND window, UINT message, WPARAM first, LPARAM second);
INT_PTR InitLogViewer(VIEWLOG_DIALOG* view, HWND window);
INT_PTR HandleLogViewerCommand(VIEWLOG_DIALOG* view, WPARAM first, LPARAM second);
INT_PTR AnswerListNotice(VIEWLOG_DIALOG* view, const NMHDR* notice);
void LoadViewFlags(VIEWLOG_DIALOG* view);
void SaveViewFlags(const VIEWLOG_DIALOG* view);
void FillLogList(VIEWLOG_DIALOG* view);
