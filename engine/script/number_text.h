#pragma once
// How scripts see a number as text. The machine keeps whole numbers and fractions apart
// internally; scripts never see the difference: 3, 3.0 and 6/2 all read "3".
#include <string>

namespace vesk::script {

// The shortest text that reads back as the same double: plain digits for magnitudes from
// 1e-4 up to (not including) 1e15, exponent form otherwise; "nan", "inf" and "-inf".
std::string NumberText(double value);

}  // namespace vesk::script
