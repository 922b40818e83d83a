#include "splitter/line_scan.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tessaron {

namespace {

#ifdef __SSE2__
// One bit for each LF byte of s[0, 64), bit k for s[k].
inline std::uint64_t lf_mask64(const char* s) {
  const __m128i lf = _mm_set1_epi8('\n');
  const auto part = [&](int at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))));
  };
  return part(0) | part(16) << 16 | part(32) << 32 | part(48) << 48;
}
#endif

template <bool kCrlf>
LineScan scan_checked(const char* b, std::size_t p, std::size_t q) {
  LineScan r;
  std::size_t s = p;  // where the line being looked at begins
  // The scan stops at the first line that is not taken unchanged; the LF bytes from its own on
  // are then only counted.
  const auto stop_at = [&](std::size_t k) {
    r.lines += count_lf(b + k, b + q);
    r.plain = s;
    return r;
  };
  std::size_t i = p;
#ifdef __SSE2__
  // The line ends are found sixty-four bytes at a time, and each line is then looked at by its
  // length and its last bytes alone.
  for (; q - i >= 64; i += 64) {
    for (std::uint64_t m = lf_mask64(b + i); m != 0; m &= m - 1) {
      const std::size_t k = i + static_cast<std::size_t>(__builtin_ctzll(m));
      if (!taken_unchanged(b + s, k - s, kCrlf)) [[unlikely]]
        return stop_at(k);
      ++r.lines;
      s = k + 1;
    }
  }
#endif
  for (; i < q; ++i) {
    if (b[i] != '\n') continue;
    if (!taken_unchanged(b + s, i - s, kCrlf)) return stop_at(i);
    ++r.lines;
    s = i + 1;
  }
  r.plain = q;
  return r;
}

}  // namespace

// Sixteen bytes at a time where the processor has SSE2 (every x86-64 one), else eight.
std::size_t count_lf(const char* s, const char* e) {
  std::size_t n = 0;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  while (e - s >= 16) {
    // Up to 255 rounds of sixteen bytes counted in byte-wide counters, then summed.
    __m128i counts = _mm_setzero_si128();
    for (int k = 0; k < 255 && e - s >= 16; ++k, s += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, lf));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    n += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kLf = kOnes * '\n', kLow7 = kOnes * 0x7f;
  for (; e - s >= 8; s += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, s, 8);
    const std::uint64_t x = w ^ kLf;  // a zero byte where there was an LF
    // The high bit of each byte set when the byte is not zero; then one in each byte's low bit
    // for a byte that is not zero, summed into the top byte.
    const std::uint64_t nonzero = (((x & kLow7) + kLow7) | x) & ~kLow7;
    n += 8 - static_cast<std::size_t>(((nonzero >> 7) * kOnes) >> 56);
  }
  for (; s < e; ++s) n += *s == '\n' ? 1 : 0;
  return n;
}

LineScan scan_lines(const char* b, std::size_t p, std::size_t q, bool crlf, bool check) {
  if (!check) return LineScan{count_lf(b + p, b + q), p};
  return crlf ? scan_checked<true>(b, p, q) : scan_checked<false>(b, p, q);
}

}  // namespace tessaron
