// The description store of the area being processed ("!TBN!.!!!"): the texts of the area's
// entries, one after the other. The texts live in the store file that the main run created
// (DescStoreFile()) once they outgrow 1 MiB, so memory does not grow with the size of an area:
// a smaller store stays in memory whole (most areas: no writes, no reads back), a larger one
// holds only the texts not yet written (one block) and one block read back. Reads that follow
// each other through the file are served from the block read ahead; other reads take just
// their bytes.
// Without an open store file (or after a write to it failed) the texts are kept in memory, so
// no text is lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/dos_files.h"

// The store's file: the main run creates it (kDescStoreName) at its first area, keeps it for the
// run (each area starts the store empty) and removes it after the last area or in the exit
// step; tests open their own.
DosFile& DescStoreFile();

// Empties the store for the next area; the bytes a larger area left in the file are never read.
void StoreReset();
// The current write position (the length of the store).
uint32_t StorePosition();
// Makes room for a store of about `bytes` bytes, as far as it will stay in memory.
void StoreReserve(uint64_t bytes);
// Appends a text at the end.
void StoreAppend(std::string_view text);
// The `length` bytes at `offset` (fewer at the end of the store).
std::string StoreRead(uint32_t offset, uint32_t length);
// The same into `out` (emptied first), which keeps its room from one read to the next.
void StoreReadInto(uint32_t offset, uint32_t length, std::string& out);
// Writes what the file does not hold yet, once the store has outgrown memory.
void StoreFlush();
// Overwrites the bytes at `offset` (the text must lie within the store).
void StoreWriteAt(uint32_t offset, std::string_view text);
