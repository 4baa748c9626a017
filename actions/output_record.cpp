#include "actions/output_record.h"

#include "engine/process_wide_lists.h"

namespace {

// The record's own name of the output, or false for one that is refused.
bool OwnName(const char* qualifier, const char* name, char* full, int capacity) {
    RUN_CONTEXT::QualifiedName(qualifier, name, full, capacity);
    return ProcessWideListFor(full) == nullptr;
}

}  // namespace

int OUTPUT_RECORD::SetText(const char* qualifier, const char* name, const char* text,
                           VALUE_ORIGIN origin) {
    char full[kQualifiedNameCapacity];
    if (!OwnName(qualifier, name, full, sizeof full)) return -1;
    return variables_.SetTextVariable(full, text, origin);
}

int OUTPUT_RECORD::SetBlob(const char* qualifier, const char* name, const void* bytes,
                           int32_t count, VALUE_ORIGIN origin) {
    char full[kQualifiedNameCapacity];
    if (!OwnName(qualifier, name, full, sizeof full)) return -1;
    return variables_.SetBlobVariable(full, bytes, count, origin);
}

int OUTPUT_RECORD::SetLong(const char* qualifier, const char* name, int32_t value) {
    char full[kQualifiedNameCapacity];
    if (!OwnName(qualifier, name, full, sizeof full)) return -1;
    return variables_.SetLongVariable(full, value);
}

void OUTPUT_RECORD::SetResultCode(int32_t code) {
    resultCode_ = code;
    hasResult_ = true;
}

int OUTPUT_RECORD::ApplyTo(RUN_CONTEXT* context) {
    int rc = 0;
    if (context != nullptr) {
        for (VARIABLE* v = variables_.First(); v != nullptr; v = v->next) {
            VARIABLE* target = context->FindVariable(v->Name());
            if (target != nullptr) {
                if (target->AssignValueFrom(*v) != 0) rc = -2;
                continue;
            }
            VARIABLE* copy = VARIABLE::Create(v->Name());
            if (copy == nullptr || copy->AssignValueFrom(*v) != 0) {
                delete copy;
                rc = -2;
                continue;
            }
            context->AppendVariable(copy);
        }
        if (hasResult_) context->SetResultCode(resultCode_);
    }
    Clear();
    return rc;
}

void OUTPUT_RECORD::Clear() {
    variables_.ClearVariables();
    resultCode_ = ResultNone;
    hasResult_ = false;
}
