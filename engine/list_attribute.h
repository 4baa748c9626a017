// List and table attributes of the actions and conditions: rows of child
// elements in the file, one text in memory (rows joined by a line feed,
// columns by a tab in every caller).
#pragma once

class XML_ELEMENT;

// Room for the joined text, terminator included.
constexpr int kListAttributeCapacity = 50000;

// Joins the attributeName of every itemName child of list (a missing list
// joins nothing). *result becomes a
// heap copy (release with ReleaseString), or null on failure; answers 0, -2
// when memory runs out, or the XML model's negative answer.
int ReadListAttribute(const XML_ELEMENT* list, const char* itemName, const char* attributeName,
                      char separator, char** result);
// One row per itemName child: the attributes named in columnNames (itself
// split at the column separator) joined by it, rows by the row separator.
int ReadTableAttribute(const XML_ELEMENT* list, char columnSeparator, char rowSeparator,
                       const char* itemName, const char* columnNames, char** result);
