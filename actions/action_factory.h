// The action classes by their type codes, for the object factory of the
// task pool reader.
#pragma once

#include <cstdint>

class OBJECT;
class OBJECT_OWNER;

enum ACTION_TYPE_CODE {
    ActionTypeCopyFiles = 102,
    ActionTypeSendMail = 107,
    ActionTypeWriteLog = 108,
    ActionTypeWriteFile = 111,
    ActionTypeReceiveMail = 114,
    ActionTypeHttpRequest = 116,
};

// A new object of the action class with that code, owned by owner; null for
// a code of no action class built so far, or when memory runs out.
OBJECT* CreateActionObject(int32_t typeCode, OBJECT_OWNER* owner);
