// Resource ids of the configurator, shared by config.rc and the code.
#pragma once

#define IDD_CONFIG 102
#define IDD_VIEWLOG 109
#define IDI_CONFIG 101

#define IDC_LEVEL_COMBO 1059
#define IDC_TRANSLATE 6
#define IDC_ABOUT 4
#define IDC_LANGUAGE 5
#define IDC_APPLY 3
#define IDC_LOGFILE 1047
#define IDC_LOGFILE_PICK 1048
#define IDC_LOGFILE_GROUP 1052
#define IDC_MAXLOGSIZE 1050
#define IDC_CLEARLOG 1049
#define IDC_LOG_VIEW 1062
#define IDC_LOG_DELETE 1063
#define IDC_SERVICE_START 1064
#define IDC_SERVICE_STOP 1065
#define IDC_SERVICE_STATE 1072
#define IDC_SERVICE_LAMP 1168
#define IDC_BEEP 1051
#define IDC_MAIL_USER 1053
#define IDC_MAIL_PASSWORD 1054
#define IDC_JOBDIR_GROUP 1055
#define IDC_JOBDIR 1056
#define IDC_JOBDIR_PICK 1057
#define IDC_DEFAULT_FLAGS 1058
// The media grid: event log, log file and console, each for errors,
// warnings and infos.
#define IDC_EVENTLOG_ERROR 1031
#define IDC_EVENTLOG_WARNING 1032
#define IDC_EVENTLOG_INFO 1033
#define IDC_LOGFILE_ERROR 1035
#define IDC_LOGFILE_WARNING 1036
#define IDC_LOGFILE_INFO 1037
#define IDC_CONSOLE_ERROR 1039
#define IDC_CONSOLE_WARNING 1040
#define IDC_CONSOLE_INFO 1041

// The log viewer.
#define IDC_VIEW_LIST 1061
#define IDC_VIEW_ERRORS 1063
#define IDC_VIEW_WARNINGS 1064
#define IDC_VIEW_INFOS 1065
#define IDC_VIEW_REFRESH 1066
#define IDC_VIEW_COUNT 1069

// The string table.
#define IDS_NO_MEMORY 2
#define IDS_ASK_DELETE_LOG 4
#define IDS_DELETE_LOG_FAILED 5
#define IDS_LOG_DELETED 6
#define IDS_NO_MANAGER 7
#define IDS_NO_SERVICE 8
#define IDS_START_FAILED 9
#define IDS_START_TIMEOUT 10
#define IDS_STOP_FAILED 11
#define IDS_STOP_TIMEOUT 12
#define IDS_BAD_LOG_SIZE 13
#define IDS_VIEW_COLUMNS 71
#define IDS_LEVEL_1 3000
#define IDS_LEVEL_2 3001
#define IDS_LEVEL_3 3002
#define IDS_LEVEL_4 3003
#define IDS_LOG_FILTER 12001
#define IDS_LOG_PICK_TITLE 12003
#define IDS_JOBDIR_TITLE 12004

// The end code of the settings dialog after a change of language: it is
// shown again in the new language.
#define CONFIG_END_RELOAD 999
