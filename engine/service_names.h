// The names under which the service program is known to the service control
// manager, the event log and the registry. One place, so the installer, the
// dispatcher and the report media cannot disagree.
#pragma once

inline constexpr const char kRegistryRoot[] = "Software\\Korvel Software\\Korvel Automation";
inline constexpr const char kServiceName[] = "Korvel Automation";
inline constexpr const char kServiceDisplayName[] = "Korvel Automation Server";
inline constexpr const char kServiceDescription[] = "Korvel Automation Server";
inline constexpr const char kLogMutexName[] = "PlinmarkWriteLog";
inline constexpr const char kEventLogSourceKey[] = "System\\CurrentControlSet\\Services\\EventLog\\Application";
inline constexpr const char kTaskPoolExtension[] = "vexil";
