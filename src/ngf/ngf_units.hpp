// The matrix files the partitioned solution of a structure extended from an
// NGF file works with, by what they hold. Each record is one block,
// complex entries column by column.
#pragma once

namespace zav {

inline constexpr int kUnitSchur = 11;       // S = D - C A^-1 B, by blocks of new equations, then factored
inline constexpr int kUnitD = 12;           // D by blocks of new equations
inline constexpr int kUnitOldFactors = 13;  // the factors of the saved matrix, as the NGF file holds them
inline constexpr int kUnitB = 14;           // B by blocks of old equations, then A^-1 B by blocks of columns
inline constexpr int kUnitC = 15;           // C by blocks of new equations
inline constexpr int kUnitBColumns = 16;    // B by blocks of columns

}  // namespace zav
