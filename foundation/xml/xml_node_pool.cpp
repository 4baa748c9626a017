#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "foundation/xml/xml_node_pool.h"

// Inside a pool block nodes are no heap allocations the address sanitizer
// knows of, so the pool marks released and unused node memory itself: a use
// after delete is then caught as it is for any other heap object.
#if defined(__SANITIZE_ADDRESS__)
#define XML_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XML_POOL_POISONING 1
#endif
#endif

#ifdef XML_POOL_POISONING
#include <sanitizer/asan_interface.h>
#define XML_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define XML_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define XML_POISON(address, size) ((void)(address), (void)(size))
#define XML_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

struct XML_NODE_BLOCK {
    // The nodes still in the block. While a pool adds to the block it holds
    // kPoolHold instead of counting each node with an atomic step, and
    // settles the count when it moves on. Atomic: nodes of one tree may be
    // deleted by different threads.
    std::atomic<int32_t> holds;
};

namespace {

// Nodes hold pointers and 32-bit integers only, so a word keeps them aligned.
constexpr size_t kWord = sizeof(void*);
constexpr size_t kHeader = kWord;
constexpr size_t kBlockHeader = (sizeof(XML_NODE_BLOCK) + kWord - 1) / kWord * kWord;
// Blocks start small, so that a short document costs no more than before,
// and double up to a size small enough that a stray survivor costs little and
// large enough that the heap sees a few hundred requests for a big file
// instead of a million.
constexpr size_t kFirstBlockSize = 1024;
constexpr size_t kLargestBlockSize = 32 * 1024;
// Far more than a block can hold nodes, so that nodes deleted while the pool
// still adds to their block never bring the count down to its end.
constexpr int32_t kPoolHold = 1 << 30;

size_t RoundUp(size_t size) { return (size + kWord - 1) / kWord * kWord; }

XML_NODE_BLOCK** HeaderOf(void* node) {
    return reinterpret_cast<XML_NODE_BLOCK**>(static_cast<char*>(node) - kHeader);
}

void DropHolds(XML_NODE_BLOCK* block, int32_t count) {
    if (block->holds.fetch_sub(count, std::memory_order_acq_rel) == count) {
        block->~XML_NODE_BLOCK();
        free(block);
    }
}

}  // namespace

void* AllocateNode(size_t size) {
    char* memory = static_cast<char*>(malloc(kHeader + size));
    if (memory == nullptr) return nullptr;
    *reinterpret_cast<XML_NODE_BLOCK**>(memory) = nullptr;
    return memory + kHeader;
}

void ReleaseNode(void* node, size_t size) {
    if (node == nullptr) return;
    XML_NODE_BLOCK** header = HeaderOf(node);
    XML_NODE_BLOCK* block = *header;
    if (block == nullptr) {
        free(header);
        return;
    }
    XML_POISON(header, kHeader + RoundUp(size));
    DropHolds(block, 1);
}

XML_NODE_POOL::~XML_NODE_POOL() { LeaveBlock(); }

// The pool's hold becomes the count of the nodes it handed out.
void XML_NODE_POOL::LeaveBlock() {
    if (block_ != nullptr) DropHolds(block_, kPoolHold - given_);
    block_ = nullptr;
    given_ = 0;
}

void* XML_NODE_POOL::Allocate(size_t size) {
    size_t need = kHeader + RoundUp(size);
    if (need > left_) {
        nextBlockSize_ = nextBlockSize_ == 0 ? kFirstBlockSize
                         : nextBlockSize_ < kLargestBlockSize ? nextBlockSize_ * 2
                                                               : kLargestBlockSize;
        size_t blockSize = need + kBlockHeader > nextBlockSize_ ? need + kBlockHeader : nextBlockSize_;
        char* memory = static_cast<char*>(malloc(blockSize));
        if (memory == nullptr) return nullptr;
        LeaveBlock();
        block_ = new (memory) XML_NODE_BLOCK;
        block_->holds.store(kPoolHold, std::memory_order_relaxed);
        free_ = memory + kBlockHeader;
        left_ = blockSize - kBlockHeader;
        XML_POISON(free_, left_);
    }
    char* memory = free_;
    free_ += need;
    left_ -= need;
    XML_UNPOISON(memory, need);
    ++given_;
    *reinterpret_cast<XML_NODE_BLOCK**>(memory) = block_;
    return memory + kHeader;
}
