// Stand-ins shared by the object, plug and link tests: a pool that records
// what its objects ask of it, and XML parsing in one call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/link.h"
#include "engine/object.h"
#include "engine/object_owner.h"
#include "foundation/xml/xml_document.h"

namespace objecttest {

class RECORDING_POOL : public OBJECT_OWNER {
public:
    struct RUN_REPORT {
        int level;
        std::string key;
        std::string objectName;
        std::string insert1;
    };

    int ForwardRunReport(int level, const char* key, const char* objectName, RUN_CONTEXT*,
                         const char* insert1, const char*, const char*, const char*) override {
        reports.push_back({level, key ? key : "", objectName ? objectName : "",
                           insert1 ? insert1 : ""});
        return 0;
    }
    int PreExecuteAnswer(OBJECT*, RUN_CONTEXT*) override { return preExecuteAnswer; }
    void MarkModified() override { ++modified; }
    // A raster of 100, snapping the left-top corner as the pool does.
    void SnapRectToRaster(RECT32* rect) override {
        int32_t width = rect->right - rect->left;
        int32_t height = rect->bottom - rect->top;
        rect->left = (rect->left + 50) / 100 * 100;
        rect->top = (rect->top + 50) / 100 * 100;
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
    }
    OBJECT_LINK* FirstLink() override { return links.empty() ? nullptr : links.front().get(); }

    // Appends a link and chains it behind the previous one.
    OBJECT_LINK* Link(OBJECT_PLUG* from, OBJECT_PLUG* to) {
        links.push_back(std::make_unique<OBJECT_LINK>(from, to));
        if (links.size() > 1) links[links.size() - 2]->SetNextLink(links.back().get());
        return links.back().get();
    }

    std::vector<RUN_REPORT> reports;
    std::vector<std::unique_ptr<OBJECT_LINK>> links;
    int preExecuteAnswer = 0;
    int modified = 0;
};

// The document's root after parsing text that must be well formed.
inline XML_ELEMENT* Parse(XML_DOCUMENT* document, const std::string& text) {
    int32_t line = 0;
    int32_t column = 0;
    std::string full = "<?xml version=\"1.0\"?>" + text;
    return document->ParseText(full.c_str(), &line, &column) == 0 ? document->RootElement()
                                                                  : nullptr;
}

inline std::string Attribute(OBJECT* object, int32_t id) {
    char text[2000];
    object->GetAttributeText(id, text, sizeof text);
    return text;
}

}  // namespace objecttest
