// What an object asks of the task pool that holds it. The task pool
// implements this; objects never see more of it, which also lets tests give
// an object a small stand-in owner.
#pragma once

class OBJECT;
class OBJECT_LINK;
class RUN_CONTEXT;
struct RECT32;

class OBJECT_OWNER {
public:
    // Writes a run report in the object's name; answers the report's result.
    virtual int ForwardRunReport(int level, const char* key, const char* objectName,
                                 RUN_CONTEXT* context, const char* insert1, const char* insert2,
                                 const char* insert3, const char* insert4) = 0;
    // Asked just before an object's Execute; a negative answer fails the tick.
    virtual int PreExecuteAnswer(OBJECT* object, RUN_CONTEXT* context) = 0;
    virtual void MarkModified() = 0;
    virtual void SnapRectToRaster(RECT32* rect) = 0;
    // The pool's links in file order, for the plug directions of an editor.
    virtual OBJECT_LINK* FirstLink() = 0;

protected:
    ~OBJECT_OWNER() = default;
};
