#include "controls/VyEndRequest.h"

#include <atomic>

namespace vy {
namespace {
// Set from a signal handler: it must be lock-free to be safe there.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

bool IsEndRequested() { return g_requested.load(std::memory_order_relaxed); }
void MarkEndRequested() { g_requested.store(true, std::memory_order_relaxed); }
void ClearEndRequest() { g_requested.store(false, std::memory_order_relaxed); }

}  // namespace vy
