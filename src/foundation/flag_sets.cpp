/*
 * Builds, tests and changes bit masks, checking or wrapping each bit number first, since a shift
 * by a negative count or by 32 and more is undefined.
 */
#include "foundation/flag_sets.h"

uint16_t MakeBitMask(int n) { return n >= 0 && n < 16 ? static_cast<uint16_t>(1u << n) : 0; }

bool TestLongBits(uint32_t value, uint32_t mask) { return (value & mask) == mask; }

uint32_t ShiftLeftLong(uint32_t value, int n) { return value << (static_cast<unsigned>(n) & 31u); }

void SetFlagBit(FlagSet& set, int n) {
  if (n >= 0 && n < 32) set |= 1u << n;
}

void ClearFlagBit(FlagSet& set, int n) {
  if (n >= 0 && n < 32) set &= ~(1u << n);
}

bool TestFlagBit(FlagSet set, int n) { return n >= 0 && n < 32 && (set >> n) & 1u; }
