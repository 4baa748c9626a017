/*
 * Finds a variable's home list once, on construction, and then works on that list to append or
 * delete.
 */
#include "engine/name_resolution.h"

#include "engine/process_wide_lists.h"

// The members are initialised in this order for a reason: shared_ decides whether to lock, and the
// lock is held before FindOwn searches the list. Only the pointer to name is kept, so the text
// must outlive this object.
NameResolution::NameResolution(RUN_CONTEXT* context, const char* name, bool lock)
    : home_(context->HomeOf(name)),
      name_(name),
      shared_(IsProcessWideList(home_)),
      lock_(lock && shared_),
      variable_(home_->FindOwn(name)) {}

bool NameResolution::IsShared(RUN_CONTEXT* context, const char* name) {
    return IsProcessWideList(context->HomeOf(name));
}

VARIABLE* NameResolution::FindOrAppend(int* code) {
    *code = 0;
    if (variable_ != nullptr) return variable_;
    if (shared_) {
        *code = -1;
        return nullptr;
    }
    variable_ = VARIABLE::Create(name_);
    if (variable_ == nullptr) {
        *code = -2;
        return nullptr;
    }
    home_->AppendVariable(variable_);
    return variable_;
}

void NameResolution::Delete() {
    if (variable_ == nullptr) return;
    home_->Unlink(variable_);
    delete variable_;
    variable_ = nullptr;
}
