// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/math/exactlevel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tumblestat::exactlevel {
namespace {

// Unsigned integers of any size, little-endian in base 2^32: just what the
// recurrence needs.
using Big = std::vector<std::uint32_t>;

void Trim(Big& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

Big FromDigits(const std::string& digits) {
  Big out;
  for (const char c : digits) {
    std::uint64_t carry = static_cast<std::uint64_t>(c - '0');
    for (std::uint32_t& limb : out) {
      const std::uint64_t v = std::uint64_t{limb} * 10 + carry;
      limb = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    if (carry) out.push_back(static_cast<std::uint32_t>(carry));
  }
  return out;
}

Big Multiply(const Big& a, const Big& b) {
  if (a.empty() || b.empty()) return {};
  Big out(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      const std::uint64_t v = std::uint64_t{a[i]} * b[j] + out[i + j] + carry;
      out[i + j] = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    for (std::size_t k = i + b.size(); carry; ++k) {
      const std::uint64_t v = std::uint64_t{out[k]} + carry;
      out[k] = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
  }
  Trim(out);
  return out;
}

int Compare(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// a - b, for a >= b.
Big Subtract(Big a, const Big& b) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t v = std::int64_t{a[i]} - borrow - (i < b.size() ? std::int64_t{b[i]} : 0);
    borrow = v < 0;
    if (v < 0) v += std::int64_t{1} << 32;
    a[i] = static_cast<std::uint32_t>(v);
  }
  Trim(a);
  return a;
}

Big Power(const Big& base, std::int64_t k) {
  Big result{1}, x = base;
  while (k > 0) {
    if (k & 1) result = Multiply(result, x);
    k >>= 1;
    if (k > 0) x = Multiply(x, x);
  }
  return result;
}

Big PowerOfTen(int k) {
  return Power(Big{10}, k);
}

Big Add(const Big& a, const Big& b) {
  Big out(std::max(a.size(), b.size()) + 1, 0);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    carry += (i < a.size() ? a[i] : 0) + std::uint64_t{i < b.size() ? b[i] : 0u};
    out[i] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  Trim(out);
  return out;
}

Big MultiplySmall(const Big& a, std::uint64_t factor) {
  Big out(a.size() + 2, 0);
  __extension__ using Wide = unsigned __int128;
  Wide carry = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    carry += Wide{i < a.size() ? a[i] : 0u} * factor;
    out[i] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  Trim(out);
  return out;
}

// a / divisor, which must divide a exactly.
Big DivideExactly(const Big& a, std::uint64_t divisor) {
  __extension__ using Wide = unsigned __int128;
  Big out(a.size(), 0);
  Wide rest = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    rest = (rest << 32) | a[i];
    out[i] = static_cast<std::uint32_t>(rest / divisor);
    rest %= divisor;
  }
  Trim(out);
  return out;
}

}  // namespace

Decimal ShortestDecimal(long double value) {
  char text[64];
  for (int digits = 1; digits <= 21; ++digits) {
    std::snprintf(text, sizeof text, "%.*Le", digits - 1, value);
    if (std::strtold(text, nullptr) == value) break;
  }
  // text is d.ddde[+-]x: gather the digits and shift the scale by the exponent.
  const std::string s(text);
  const std::size_t e = s.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (s[i] >= '0' && s[i] <= '9') digits += s[i];
  }
  const int exponent = std::atoi(s.c_str() + e + 1);
  int scale = static_cast<int>(digits.size()) - 1 - exponent;
  if (scale < 0) {
    digits.append(static_cast<std::size_t>(-scale), '0');
    scale = 0;
  }
  const std::size_t nonzero = digits.find_first_not_of('0');
  digits = nonzero == std::string::npos ? "0" : digits.substr(nonzero);
  return {digits, scale};
}

// With p = a / D and q = (D - a) / D, X_j = D^j P(no run in j trials) is an
// integer: X_j = D^j for j < L, X_L = D^L - (D - a)^L, and
// X_j = D X_(j-1) - a (D - a)^L X_(j-L-1) after that.
std::optional<bool> NoRunReaches(const Decimal& winPercent, std::int32_t trials,
                                 std::int32_t runLength, const Decimal& level) {
  if (trials > kMostTrials) return std::nullopt;
  if (runLength > trials) return Compare(FromDigits(level.digits), PowerOfTen(level.scale)) <= 0;
  const Big D = PowerOfTen(winPercent.scale + 2);
  const Big a = FromDigits(winPercent.digits);
  const Big b = Subtract(D, a);
  const Big bL = Power(b, runLength);
  const Big step = Multiply(a, bL);
  std::vector<Big> X(static_cast<std::size_t>(trials) + 1);
  X[0] = Big{1};
  for (std::int32_t j = 1; j <= trials; ++j) {
    const auto J = static_cast<std::size_t>(j);
    if (j < runLength) {
      X[J] = Multiply(X[J - 1], D);
    } else if (j == runLength) {
      X[J] = Subtract(Multiply(X[J - 1], D), bL);
    } else {
      X[J] = Subtract(Multiply(X[J - 1], D),
                      Multiply(step, X[J - static_cast<std::size_t>(runLength) - 1]));
    }
  }
  // X_n / D^n >= digits / 10^scale  <=>  X_n 10^scale >= digits D^n
  const Big lhs = Multiply(X[static_cast<std::size_t>(trials)], PowerOfTen(level.scale));
  const Big rhs = Multiply(FromDigits(level.digits), Power(D, trials));
  return Compare(lhs, rhs) >= 0;
}

// With p = a / D and r = D - a, D^k P(Binomial(k, p) <= w) is the sum of
// T_i = C(k, i) a^i r^(k - i) for i <= w, and T_(i+1) = T_i a (k - i) /
// ((i + 1) r) exactly while k - i >= 1.
std::optional<bool> BinomialCdfReaches(const Decimal& winPercent, std::int64_t k, std::int64_t w,
                                       int percent) {
  const Big D = PowerOfTen(winPercent.scale + 2);
  if (D.size() > 2) return std::nullopt;  // a and r must fit in 64 bits
  const Big a = FromDigits(winPercent.digits);
  const Big r = Subtract(D, a);
  if (w >= k || r.empty()) return true;  // the whole distribution, or every trial won
  const auto small = [](const Big& x) {
    return x.empty() ? 0 : x[0] + (x.size() > 1 ? std::uint64_t{x[1]} << 32 : 0);
  };
  const std::uint64_t aSmall = small(a), rSmall = small(r);
  Big term = Power(r, k), sum;
  for (std::int64_t i = 0; i <= w; ++i) {
    sum = Add(sum, term);
    if (i < w) {
      term = MultiplySmall(term, aSmall);
      term = MultiplySmall(term, static_cast<std::uint64_t>(k - i));
      term = DivideExactly(term, static_cast<std::uint64_t>(i + 1));
      term = DivideExactly(term, rSmall);
    }
  }
  // sum / D^k >= percent / 100  <=>  100 sum >= percent D^k
  return Compare(MultiplySmall(sum, 100),
                 MultiplySmall(Power(D, k), static_cast<std::uint64_t>(percent))) >= 0;
}

}  // namespace tumblestat::exactlevel
