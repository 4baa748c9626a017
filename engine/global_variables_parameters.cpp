/*
 * Rebuilds the Par. list from the children of the root element in parameters.xml. The list is
 * emptied before anything can fail, so each early return ahead of the loop leaves it empty, and
 * only a load error other than a missing file is reported.
 */
#include "engine/global_variables.h"

#include "engine/keywords.h"
#include "engine/process_wide_lists.h"
#include "engine/report.h"
#include "engine/variable.h"
#include "foundation/paths.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_document.h"

namespace {

constexpr int kPathCapacity = 512;
constexpr int kNameCapacity = 100;
constexpr int kTextCapacity = 200;

void ReportLoadFailure(XML_RESULT result, const char* path, int32_t line, int32_t column) {
    // Twenty characters hold any 32-bit number: the longest, -2147483648, takes 11 and the
    // terminator.
    char lineText[20];
    char columnText[20];
    IntToString(line, lineText, sizeof lineText);
    IntToString(column, columnText, sizeof columnText);
    ReportMessage(MessageError, ErrorCodeKey(result), path, lineText, columnText);
}

}  // namespace

// A parameter file that does not exist is the usual case and no failure;
// the open itself tells, which spares a second look at the file system.
void LoadParameterVariables(const char* directory) {
    RUN_CONTEXT& list = ParVariableList();
    list.ClearVariables();
    if (IsBlank(directory)) return;
    char path[kPathCapacity];
    JoinPath(path, directory, "parameters", "xml", sizeof path);
    XML_DOCUMENT document;
    int32_t line = 0;
    int32_t column = 0;
    XML_RESULT result = document.LoadFile(path, &line, &column);
    if (result == XML_FILE_NOT_FOUND) return;
    if (result != XML_OK) {
        ReportLoadFailure(result, path, line, column);
        return;
    }
    XML_ELEMENT* root = document.RootElement();
    // Children count whatever their element is called; what matters is the name attribute, and one
    // without it is skipped.
    for (XML_ELEMENT* child = root != nullptr ? root->FirstChild() : nullptr; child != nullptr;
         child = child->NextSibling()) {
        char name[kNameCapacity];
        child->AttributeText("name", "", name, sizeof name);
        if (IsBlank(name)) continue;
        char variableName[kNameCapacity];
        // A child with name "Region" and text "north" gives Par.Region with the value north.
        FormatBounded(variableName, sizeof variableName, "Par.%s", name);
        char text[kTextCapacity];
        child->CopyElementText(text, sizeof text);
        VARIABLE* variable = VARIABLE::Create(variableName, text);
        // Ends the fill; the parameters appended so far stay in the list.
        if (variable == nullptr) return;
        list.AppendVariable(variable);
    }
}
