// Numbers written the way the model's prompts and the runner's arguments spell them: the
// shortest decimal that reads back to the same value (plain digits from 1e-6 up to 1e21,
// "1e-7" / "1e+21" outside), and fixed decimals with exact halves rounded away from zero.
#pragma once

#include <QString>

namespace vantu::structure {

// 0 -> "0", 0.3 -> "0.3", 2048 -> "2048", 1e-7 -> "1e-7", -0 -> "0"; "NaN", "Infinity".
QString shortest_decimal(double value);

// value with exactly `digits` decimals (0..20): 0.05 -> "0.050", 0.0625 -> "0.063",
// -0.0001 -> "-0.000"; magnitudes of 1e21 and more as shortest_decimal.
QString fixed_decimals(double value, int digits);

}  // namespace vantu::structure
