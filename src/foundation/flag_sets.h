// Bit masks and 32-bit sets of flag bits.
#pragma once

#include <cstdint>

// A set of bits numbered 0 to 31.
using FlagSet = uint32_t;

// 1 shl n for a bit number 0-15 (0 for any other n).
uint16_t MakeBitMask(int n);
// True when every bit of the mask is set in the value.
bool TestLongBits(uint32_t value, uint32_t mask);
// Shift left by n taken modulo 32.
uint32_t ShiftLeftLong(uint32_t value, int n);
// Set, clear or test bit n (0-31); other bit numbers change nothing and test false.
void SetFlagBit(FlagSet& set, int n);
void ClearFlagBit(FlagSet& set, int n);
bool TestFlagBit(FlagSet set, int n);
