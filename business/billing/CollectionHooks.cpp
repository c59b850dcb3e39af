/*
 * Keeps one process-wide book collection hook in a function-local static, empty until one is
 * installed.
 */
#include "business/billing/CollectionHooks.h"

namespace {

BookCollectionHook& Hook() {
  static BookCollectionHook hook;
  return hook;
}

}  // namespace

void SetBookCollectionHook(BookCollectionHook hook) { Hook() = std::move(hook); }
const BookCollectionHook& GetBookCollectionHook() { return Hook(); }
