// Reading and writing a task pool: the file, the TASKPOOL element, its
// OBJECTS and LINKS.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/link.h"
#include "engine/object.h"
#include "engine/object_factory.h"
#include "engine/plug.h"
#include "engine/report.h"
#include "engine/task_pool.h"
#include "engine/text_helpers.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_document.h"

namespace {

// Turns a TASKPOOL element into header values, objects and links, and back again. LoadTaskPoolFile
// parses the file and checks the root, then LoadTaskPoolElement empties the pool and fills it,
// objects before links, because LoadLinks finds link ends by object name through an index built
// once per call. Saving takes the opposite way, from SaveTaskPoolElement to the file. The element
// functions return negative codes, which the file functions report before they answer -1.
constexpr int kKeywordCapacity = 100;
constexpr int kLinkNameCapacity = 200;
constexpr int kHeaderTextCapacity = 1000;

// The pool's objects sorted by the name rule of FindObjectByName, for the
// link ends of a load: looked up one by one, a pool of n objects and links
// took n * n name comparisons. Equal names keep load order, so the first
// object of a name still wins. Without memory for the index the lookups
// walk the pool as before.
class OBJECT_NAME_INDEX {
public:
    // Counts first, so that one allocation is enough. The index keeps bare pointers in an order
    // fixed now, so no object may be added, deleted or renamed while it is in use; LoadLinks adds
    // only links during that time.
    explicit OBJECT_NAME_INDEX(const TASK_POOL& pool) : pool_(pool) {
        for (OBJECT* object = pool.FirstObject(); object != nullptr; object = object->Next()) ++count_;
        if (count_ == 0) return;
        objects_ = static_cast<OBJECT**>(malloc(sizeof(OBJECT*) * static_cast<size_t>(count_)));
        if (objects_ == nullptr) return;
        int i = 0;
        for (OBJECT* object = pool.FirstObject(); object != nullptr; object = object->Next()) {
            objects_[i++] = object;
        }
        std::stable_sort(objects_, objects_ + count_, [](const OBJECT* a, const OBJECT* b) {
            return CompareTrimmedNoCase(a->ObjectName(), b->ObjectName()) < 0;
        });
    }
    ~OBJECT_NAME_INDEX() { free(objects_); }
    OBJECT_NAME_INDEX(const OBJECT_NAME_INDEX&) = delete;
    OBJECT_NAME_INDEX& operator=(const OBJECT_NAME_INDEX&) = delete;

    OBJECT* Find(const char* name) const {
        // A null array means an empty pool or a failed allocation. Walking the pool gives the
        // right answer in both cases.
        if (objects_ == nullptr) return pool_.FindObjectByName(name, nullptr);
        OBJECT** first = std::lower_bound(objects_, objects_ + count_, name,
                                          [](const OBJECT* object, const char* key) {
                                              return CompareTrimmedNoCase(object->ObjectName(), key) < 0;
                                          });
        // lower_bound gives the first entry that is not below the name. That may be the end or a
        // greater name, so equality has to be checked here.
        if (first == objects_ + count_ || CompareTrimmedNoCase((*first)->ObjectName(), name) != 0) return nullptr;
        return *first;
    }

private:
    const TASK_POOL& pool_;
    OBJECT** objects_ = nullptr;
    int count_ = 0;
};

// Finds the plug at one end of a link. Null means a missing or blank object name, an object not in
// the pool, or no plug with that id; a missing plug attribute is looked up as id 0.
OBJECT_PLUG* FindLinkEnd(const OBJECT_NAME_INDEX& objects, XML_ELEMENT* link,
                         const char* objectAttribute, const char* plugAttribute) {
    char name[kLinkNameCapacity];
    link->AttributeText(objectAttribute, "", name, sizeof name);
    if (IsBlank(name)) return nullptr;
    OBJECT* object = objects.Find(name);
    if (object == nullptr) return nullptr;
    return object->FindPlugById(link->AttributeInt(plugAttribute, 0));
}

}  // namespace

// The caller owns the document. Its root is never null, so callers use it without a check of their
// own.
XML_DOCUMENT* TASK_POOL::NewDocumentToWrite(const char* path) {
    XML_DOCUMENT* document = new (std::nothrow) XML_DOCUMENT;
    if (document == nullptr) {
        ReportMessage(MessageError, "AllocMemory");
        return nullptr;
    }
    if (document->RootElement() == nullptr) {
        ReportMessage(MessageError, "MissingRootNode", path);
        delete document;
        return nullptr;
    }
    return document;
}

const char* PoolLoadFailureKey(int code) {
    return code == kObjectClassMissing ? "ObjectClassMissing" : ErrorCodeKey(code);
}

int TASK_POOL::LoadTaskPoolFile(const char* path) {
    std::unique_ptr<XML_DOCUMENT> document(new (std::nothrow) XML_DOCUMENT);
    if (!document || document->RootElement() == nullptr) {
        ReportMessage(MessageError, "AllocMemory");
        return -1;
    }
    int32_t line = 0;
    int32_t column = 0;
    XML_RESULT read = document->LoadFile(path, &line, &column);
    if (read != XML_OK) {
        // Twelve characters hold the longest 32-bit number, "-2147483648", with its terminator.
        char lineText[12];
        char columnText[12];
        IntToString(line, lineText, sizeof lineText);
        IntToString(column, columnText, sizeof columnText);
        ReportMessage(MessageError, ErrorCodeKey(read), path, lineText, columnText);
        return -1;
    }
    XML_ELEMENT* root = document->RootElement();
    if (CompareExact(root->ElementName(), "TASKPOOL") != 0) {
        ReportMessage(MessageError, "BadRootNode", path, "TASKPOOL");
        return -1;
    }
    int result = LoadTaskPoolElement(root);
    // Handled apart from the other codes because its report also names the keyword that
    // LoadObjects kept.
    if (result == kObjectClassMissing) {
        ReportMessage(MessageError, "ObjectClassMissing", path, missingClassKeyword_);
        return -1;
    }
    if (result < 0) {
        ReportMessage(MessageError, ErrorCodeKey(result), path);
        return -1;
    }
    return 0;
}

// Replaces the contents of the pool; a null element just empties it and counts as success. Header
// values that the element does not mention keep what they had. After a failure, the objects and
// links read up to then stay in the pool.
int TASK_POOL::LoadTaskPoolElement(XML_ELEMENT* element) {
    ClearRunQueue();
    ClearLinks();
    ClearObjects();
    if (element == nullptr) return 0;
    // Header values are taken from attributes and from child elements alike, whichever form the
    // table gives for writing. Children come second, so a child wins over an attribute of the same
    // name.
    for (XML_ATTRIBUTE* a = element->FirstAttribute(); a != nullptr; a = a->NextAttribute())
        SetHeaderByName(a->AttributeName(), a->AttributeValue());
    // OBJECTS and LINKS pass through here as well, but are not in the header table and so are
    // ignored.
    for (XML_ELEMENT* child = element->FirstChild(); child != nullptr;
         child = child->NextSibling())
        SetHeaderByName(child->ElementName(), child->ElementText());
    // Links name their objects, so the objects come first whatever the order
    // of the two elements in the file.
    if (XML_ELEMENT* objects = element->FindChild("OBJECTS")) {
        int result = LoadObjects(objects, 0);
        if (result < 0) return result;
    }
    if (XML_ELEMENT* links = element->FindChild("LINKS")) {
        int result = LoadLinks(links, 0);
        if (result < 0) return result;
    }
    return 0;
}

// Adds to the objects already there and does not clear them. Objects read before a failure stay in
// the pool.
int TASK_POOL::LoadObjects(XML_ELEMENT* element, int flags) {
    if (element == nullptr) return 0;
    for (XML_ELEMENT* child = element->FirstChild(); child != nullptr;
         child = child->NextSibling()) {
        char keyword[kKeywordCapacity];
        child->CopyElementName(keyword, sizeof keyword);
        int32_t code = ObjectTypeCode(keyword);
        // A keyword without a type code is skipped, whereas a known type whose class is not
        // available ends the load.
        if (code == 0) continue;
        if (!HasObjectClass(code)) {
            CopyBounded(missingClassKeyword_, keyword, sizeof missingClassKeyword_);
            return kObjectClassMissing;
        }
        OBJECT* object = CreateObjectByType(code);
        if (object == nullptr) return XML_NO_MEMORY;
        int result = object->LoadFromElement(child);
        if (result < 0) {
            // The object joins the list only after it has loaded, so until then it must be freed
            // here.
            delete object;
            return result;
        }
        if (flags & PoolMarkLoadedSelected) object->MarkSelected();
        AddObject(object);
    }
    return 0;
}

// A link with an end that cannot be found is skipped and the load goes on; only a lack of memory
// makes it fail. Both ends are looked up before the link is created, so a skipped one leaves
// nothing to free.
int TASK_POOL::LoadLinks(XML_ELEMENT* element, int flags) {
    if (element == nullptr) return 0;
    // Built after the objects are in the pool, as later ones would not be found. One sort serves
    // both lookups of each link.
    const OBJECT_NAME_INDEX objects(*this);
    for (XML_ELEMENT* child = element->FirstChild(); child != nullptr;
         child = child->NextSibling()) {
        OBJECT_PLUG* from = FindLinkEnd(objects, child, "FromObject", "FromPlug");
        if (from == nullptr) continue;
        OBJECT_PLUG* to = FindLinkEnd(objects, child, "ToObject", "ToPlug");
        if (to == nullptr) continue;
        OBJECT_LINK* link = new (std::nothrow) OBJECT_LINK(from, to);
        if (link == nullptr) return XML_NO_MEMORY;
        link->LoadLink(child);
        if (flags & PoolMarkLoadedSelected) link->SelectLink();
        AddLink(link);
    }
    return 0;
}

int TASK_POOL::SaveTaskPoolFile(const char* path, int flags) {
    std::unique_ptr<XML_DOCUMENT> document(NewDocumentToWrite(path));
    if (!document) return -1;
    XML_ELEMENT* root = document->RootElement();
    int result = SaveTaskPoolElement(root, flags);
    // The file is written only once the whole element was built, so a failure before that does not
    // touch an existing file.
    if (result >= 0) result = document->SaveFile(path);
    if (result < 0) {
        ReportMessage(MessageError, ErrorCodeKey(result), path);
        return -1;
    }
    return 0;
}

int TASK_POOL::SaveTaskPoolElement(XML_ELEMENT* element, int flags) {
    if (element == nullptr) return XML_NO_MEMORY;
    int result = element->SetName("TASKPOOL");
    if (result < 0) return result;
    char text[kHeaderTextCapacity];
    for (int i = 0; i < TaskPoolHeaderTableCount; ++i) {
        const ATTRIBUTE_ENTRY& row = TaskPoolHeaderTable[i];
        // The result needs no check, as each id in the table has its case in GetHeaderText. The
        // buffer is larger than the version and name fields, so neither is cut.
        GetHeaderText(row.id, text, sizeof text);
        result = (row.kind & AttributeAsChild) ? element->AddChildWithText(row.name, text, nullptr)
                                               : element->AddAttributeWithValue(row.name, text);
        if (result < 0) return result;
    }
    const bool selectedOnly = (flags & PoolWriteSelectedOnly) != 0;
    XML_ELEMENT* objects = nullptr;
    result = element->AddChild("OBJECTS", &objects);
    if (result < 0) return result;
    for (OBJECT* object = firstObject_; object != nullptr; object = object->Next()) {
        if (selectedOnly && object->SelectState() == NotSelected) continue;
        XML_ELEMENT* child = nullptr;
        // The element starts without a name. LoadObjects tells the type from the element name, so
        // SaveToElement has to set it.
        result = objects->AddChild(nullptr, &child);
        if (result < 0) return result;
        result = object->SaveToElement(child);
        if (result < 0) return result;
    }
    XML_ELEMENT* links = nullptr;
    result = element->AddChild("LINKS", &links);
    if (result < 0) return result;
    for (OBJECT_LINK* link = firstLink_; link != nullptr; link = link->NextLink()) {
        // The link's own selection decides, not that of its ends. If an end was not written,
        // LoadLinks drops the link when this element is read into an empty pool.
        if (selectedOnly && link->IsLinkSelected() == 0) continue;
        XML_ELEMENT* child = nullptr;
        result = links->AddChild("LINK", &child);
        if (result < 0) return result;
        link->SaveLink(child);
    }
    return 0;
}
