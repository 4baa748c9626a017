/*
 * Collects output values in a chain of variables and later copies them into a run context. The
 * typed setters get their place from NextSlot, which advances used_ along the chain and makes a
 * new variable only at its end. ApplyTo walks from first_ to used_ and then calls Clear, which
 * resets the markers but leaves the chain for the next record. Nothing here locks, so filling and
 * applying one record must not overlap.
 */
#include "actions/output_record.h"

#include "engine/process_wide_lists.h"

namespace {

// The record's own name of the output, or false for one that is refused.
bool OwnName(const char* qualifier, const char* name, char* full, int capacity) {
    // The check needs the full name: "Par.Target" alone is refused, but under the qualifier "Q" it
    // becomes "Q.Par.Target" and passes.
    RUN_CONTEXT::QualifiedName(qualifier, name, full, capacity);
    return ProcessWideListFor(full) == nullptr;
}

}  // namespace

OUTPUT_RECORD::~OUTPUT_RECORD() { Release(); }

void OUTPUT_RECORD::Release() {
    Clear();
    while (first_ != nullptr) {
        VARIABLE* next = first_->next;
        delete first_;
        first_ = next;
    }
}

VARIABLE* OUTPUT_RECORD::NextSlot(const char* qualifier, const char* name, int* code) {
    char full[kQualifiedNameCapacity];
    if (!OwnName(qualifier, name, full, sizeof full)) {
        *code = -1;
        return nullptr;
    }
    *code = -2;
    // A null used_ means an empty record, so filling restarts at first_ even when variables are
    // kept.
    VARIABLE* slot = used_ != nullptr ? used_->next : first_;
    if (slot == nullptr) {
        slot = VARIABLE::Create(full);
        if (slot == nullptr) return nullptr;
        // Appended after the last kept one, which is used_ here.
        slot->prev = used_;
        if (used_ != nullptr) {
            used_->next = slot;
        } else {
            first_ = slot;
        }
    } else if (!slot->NameEquals(full) && slot->Rename(full) != 0) {
        // used_ has not moved yet, so the failed slot stays outside the record and the next call
        // tries it again.
        return nullptr;
    }
    used_ = slot;
    *code = 0;
    return slot;
}

int OUTPUT_RECORD::SetText(const char* qualifier, const char* name, const char* text,
                           VALUE_ORIGIN origin) {
    int code = 0;
    VARIABLE* slot = NextSlot(qualifier, name, &code);
    return slot != nullptr ? slot->SetTextValue(text, origin) : code;
}

int OUTPUT_RECORD::SetBlob(const char* qualifier, const char* name, const void* bytes,
                           int32_t count, VALUE_ORIGIN origin) {
    int code = 0;
    VARIABLE* slot = NextSlot(qualifier, name, &code);
    return slot != nullptr ? slot->SetBlobValue(bytes, count, origin) : code;
}

int OUTPUT_RECORD::SetLong(const char* qualifier, const char* name, int32_t value) {
    int code = 0;
    VARIABLE* slot = NextSlot(qualifier, name, &code);
    return slot != nullptr ? slot->SetLongValue(value) : code;
}

void OUTPUT_RECORD::SetResultCode(int32_t code) {
    resultCode_ = code;
    hasResult_ = true;
}

int OUTPUT_RECORD::ApplyTo(RUN_CONTEXT* context) {
    int rc = 0;
    if (context != nullptr) {
        // Without the test on used_, an empty record would apply the values left from an earlier
        // one.
        for (VARIABLE* v = used_ != nullptr ? first_ : nullptr; v != nullptr; v = v->next) {
            VARIABLE* target = context->FindVariable(v->Name());
            // A name set twice is found here the second time, because its first value has already
            // been appended.
            if (target != nullptr) {
                if (target->AssignValueFrom(*v) != 0) rc = -2;
            } else {
                VARIABLE* copy = VARIABLE::Create(v->Name());
                if (copy == nullptr || copy->AssignValueFrom(*v) != 0) {
                    delete copy;
                    rc = -2;
                } else {
                    context->AppendVariable(copy);
                }
            }
            // Variables behind used_ are leftovers of a longer record.
            if (v == used_) break;
        }
        if (hasResult_) context->SetResultCode(resultCode_);
    }
    Clear();
    return rc;
}

void OUTPUT_RECORD::Clear() {
    used_ = nullptr;
    resultCode_ = ResultNone;
    hasResult_ = false;
}
