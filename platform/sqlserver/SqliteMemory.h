// SQLite's memory methods: small blocks from per-thread free lists by size
// class, everything else from malloc.
#pragma once

#include <sqlite3.h>

#include <cstddef>

namespace vy::sql {

// Blocks of up to this many usable bytes are kept in the lists.
constexpr size_t kSqliteSmallBlock = 1024;
// The size classes are multiples of this.
constexpr size_t kSqliteBlockStep = 16;

const sqlite3_mem_methods& SqliteMemoryMethods();

// Hands the methods to SQLite; false (and SQLite keeps its own) where SQLite
// was already initialised.
bool InstallSqliteMemory();

// The calling thread's free blocks of the class that serves `bytes`, and the
// most that class keeps.
size_t SqliteMemoryCached(size_t bytes);
size_t SqliteMemoryCap(size_t bytes);

}  // namespace vy::sql
