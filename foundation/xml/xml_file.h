// The file side of the reader and writer: opens shared for reading and
// writing with other processes where the platform has share modes, and
// replaces a file only once its new content is complete.
#pragma once

#include <cstdio>

#include "foundation/xml/xml_result.h"

// Opens for reading in byte mode; on failure null and *result the code.
FILE* OpenXmlFileForReading(const char* path, XML_RESULT* result);

// A new temporary file beside path, for writing in byte mode. tempPath
// receives its name.
FILE* CreateXmlTempFile(const char* path, char* tempPath, int tempCapacity, XML_RESULT* result);

// Moves tempPath over path (replacing it); answers 0 or the code.
XML_RESULT ReplaceXmlFile(const char* tempPath, const char* path);

// Removes a temporary file left by a failed save.
void RemoveXmlTempFile(const char* tempPath);
