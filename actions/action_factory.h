// The action classes by their type codes, installed into the engine's
// object factory by the program that links them.
#pragma once

#include <cstdint>

class OBJECT;
class OBJECT_OWNER;

// Makes every action class of this build known to the task pool reader.
void RegisterActionClasses();

// Whether this build has an action class for the code.
bool HasActionClass(int32_t typeCode);

// A new object of the action class with that code, owned by owner; null for
// a code of no action class built so far, or when memory runs out.
OBJECT* CreateActionObject(int32_t typeCode, OBJECT_OWNER* owner);
