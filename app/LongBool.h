#pragma once
// The window's flags are 32-bit booleans: 0 is false, true is written with
// all bits set, and any value other than 0 reads as true.
#include <cstdint>

using LongBool = std::int32_t;

constexpr LongBool LongFalse = 0;
constexpr LongBool LongTrue = -1;

constexpr LongBool ToLongBool(bool value) { return value ? LongTrue : LongFalse; }
constexpr bool IsTrue(LongBool value) { return value != 0; }
