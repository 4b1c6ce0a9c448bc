#include "core/structure/decimal_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vantu::structure {
namespace {

// The shortest round-trip digits of a positive finite value and its decimal exponent n, so that
// the value is 0.d1d2d3... x 10^n.
void shortest_digits(double value, std::string& digits, int& exponent) {
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  const std::string text(buffer, end);  // "d.ddde+XX"
  const auto e = text.find('e');
  digits = text.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);  // drop the point
  exponent = std::stoi(text.substr(e + 1)) + 1;
}

}  // namespace

QString shortest_decimal(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (value == 0) return QStringLiteral("0");
  QString sign = value < 0 ? QStringLiteral("-") : QString();
  value = std::abs(value);
  if (std::isinf(value)) return sign + QStringLiteral("Infinity");
  std::string digits;
  int n = 0;
  shortest_digits(value, digits, n);
  const int k = static_cast<int>(digits.size());
  std::string out;
  if (k <= n && n <= 21) {
    out = digits + std::string(n - k, '0');
  } else if (0 < n && n <= 21) {
    out = digits.substr(0, n) + "." + digits.substr(n);
  } else if (-6 < n && n <= 0) {
    out = "0." + std::string(-n, '0') + digits;
  } else {
    out = digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += n - 1 < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(n - 1));
  }
  return sign + QString::fromStdString(out);
}

QString fixed_decimals(double value, int digits) {
  if (!std::isfinite(value) || std::abs(value) >= 1e21) return shortest_decimal(value);
  const QString sign = value < 0 ? QStringLiteral("-") : QString();
  value = std::abs(value);
  // to_chars rounds an exact half to even; a half is rounded up here. A half means value * 2 *
  // 10^digits is exactly an odd integer, which a fused multiply-add can tell without rounding.
  const double scale = 2 * std::pow(10.0, digits);
  const double doubled = std::nearbyint(value * scale);
  if (doubled < 9e15 && std::fmod(doubled, 2) == 1 && std::fma(value, scale, -doubled) == 0) {
    const std::string units = std::to_string(static_cast<long long>((doubled + 1) / 2));
    const std::string padded =
        std::string(std::max<int>(0, digits + 1 - int(units.size())), '0') + units;
    const std::size_t point = padded.size() - digits;
    return sign + QString::fromStdString(padded.substr(0, point) + (digits > 0 ? "." : "") +
                                         padded.substr(point));
  }
  char buffer[400];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits).ptr;
  return sign + QString::fromLatin1(buffer, end - buffer);
}

}  // namespace vantu::structure
