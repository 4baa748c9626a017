// Conversions between delimited texts in memory and rows of child elements:
// a list (one value per child, as its text or as one attribute) and a table
// (one row per child, its columns as the attributes named in nameList).
#pragma once

#include "foundation/xml/xml_element.h"

// One child named childName per token of list. A blank attributeName puts the
// token into the child's text. The children made before a failure stay.
XML_RESULT ChildrenFromList(XML_ELEMENT* element, const char* childName, const char* attributeName,
                            const char* list, char delimiter);
// Joins the values of the children named childName; cut to the capacity.
XML_RESULT ListFromChildren(const XML_ELEMENT* element, const char* childName,
                            const char* attributeName, char* out, int capacity, char separator);
// nameList holds the attribute names separated by fieldSeparator.
XML_RESULT ChildrenFromTable(XML_ELEMENT* element, const char* table, char fieldSeparator,
                             char rowSeparator, const char* childName, const char* nameList);
XML_RESULT TableFromChildren(const XML_ELEMENT* element, char* out, int capacity,
                             char fieldSeparator, char rowSeparator, const char* childName,
                             const char* nameList);
