// Text operations on Windows paths ('\' and '/' separate, ':' ends a drive
// name) and the case-insensitive wildcard match of the file actions. Nothing
// here touches the file system.
#pragma once

void CutLastComponent(char* path);
void CutExtension(char* text);
void KeepFileName(char* path);
void StripTrailingSlashes(char* path);
void GetExtension(const char* path, char* out, int capacity);
void SplitExtension(const char* path, char* base, int baseCapacity, char* ext, int extCapacity);
int CompareExtension(const char* path, const char* ext);
int ExtensionInList(const char* path, const char* list);
int IsPlainFileName(const char* text);
int IsAbsolutePath(const char* path);
int IsTopLevelPath(const char* path);
void JoinPath(char* out, const char* directory, const char* name, const char* extension, int capacity);
int MatchWildcard(const char* name, const char* pattern, int strict);
int MatchWildcardList(const char* name, const char* list, int strict, char separator);
