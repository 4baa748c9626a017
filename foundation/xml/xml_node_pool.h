// Memory for XML nodes. The reader makes nodes by the hundred thousand, and
// one heap allocation each was most of its time; it takes them from shared
// blocks instead. Ownership does not change: every node still belongs to
// itself and is deleted on its own. A block keeps a count of the nodes still
// in it and goes back to the heap with the last of them, so a node that
// outlives its tree keeps at most one block alive. Nodes made one at a time
// (by the model's Add and Clone calls) get a heap allocation of their own.
//
// Each node is preceded by a word naming its block (null for a node of its
// own), which is how the shared delete finds where the memory goes back to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

struct XML_NODE_BLOCK;

// A node of its own; null on no memory.
void* AllocateNode(size_t size);
// Gives back a node from either source; null is ignored. size is the node's
// size where known (0 where not), used only to mark the memory as released.
void ReleaseNode(void* node, size_t size);

// Where one parse takes its nodes from. Destroying the pool only drops its own
// hold on the current block; the nodes stay valid.
class XML_NODE_POOL {
public:
    XML_NODE_POOL() = default;
    ~XML_NODE_POOL();
    XML_NODE_POOL(const XML_NODE_POOL&) = delete;
    XML_NODE_POOL& operator=(const XML_NODE_POOL&) = delete;

    // Null on no memory.
    void* Allocate(size_t size);

private:
    void LeaveBlock();

    XML_NODE_BLOCK* block_ = nullptr;
    int32_t given_ = 0;  // nodes handed out from block_
    char* free_ = nullptr;  // the unused rest of block_
    size_t left_ = 0;
    size_t nextBlockSize_ = 0;
};

// The allocation functions of a node class: plain `new (std::nothrow) T` makes
// a node of its own, `new (pool) T` one from the pool, and delete serves both.
// The placement forms of delete only run if a constructor fails, which ours
// never do; they are there because each placement new wants its partner.
#define XML_NODE_ALLOCATION_FUNCTIONS                                                        \
    static void* operator new(size_t size, const std::nothrow_t&) noexcept {               \
        return AllocateNode(size);                                                           \
    }                                                                                        \
    static void* operator new(size_t size, XML_NODE_POOL* pool) noexcept {                 \
        return pool->Allocate(size);                                                         \
    }                                                                                        \
    static void operator delete(void* node, size_t size) noexcept { ReleaseNode(node, size); } \
    static void operator delete(void* node, const std::nothrow_t&) noexcept {              \
        ReleaseNode(node, 0);                                                                \
    }                                                                                        \
    static void operator delete(void* node, XML_NODE_POOL*) noexcept { ReleaseNode(node, 0); }
