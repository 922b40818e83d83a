#include "engine/line_scan.h"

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

// The count of LF bytes in [s, e): sixteen bytes at a time where the processor has SSE2 (every
// x86-64 one), else eight.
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

// Where in b[p, q) the first line that begins with "/&" begins; q when none does.
std::size_t end_line_in(const char* b, std::size_t p, std::size_t q) {
  if (b[p] == '/' && b[p + 1] == '&') return p;
  for (std::size_t s = p;;) {
    const auto* c = static_cast<const char*>(std::memchr(b + s + 1, '/', q - s - 1));
    if (!c) return q;
    s = static_cast<std::size_t>(c - b);
    // A slash that begins a line is never the stretch's last byte, which is an LF.
    if (b[s - 1] == '\n' && b[s + 1] == '&') return s;
  }
}

LineScan scan_unchecked(const char* b, std::size_t p, std::size_t q) {
  LineScan r;
  r.end = end_line_in(b, p, q);
  r.lines = count_lf(b + p, b + r.end);
  r.plain = p;
  return r;
}

// A scan that looks at each line, once its line end is found, by its length, its last bytes
// and its first two alone: what is done at each line end.
template <bool kCrlf>
struct CheckedScan {
  const char* b;
  std::size_t q;
  std::size_t s;  // where the line being looked at begins; it is no end line
  LineScan r;

  // Looks at the line that ends in an LF at k; false when the scan is over, with r found.
  bool line_end(std::size_t k) {
    if (!taken_unchanged(b + s, k - s, kCrlf)) [[unlikely]] {
      // From the first line that is not taken unchanged on, the lines are only counted, up to
      // the end line.
      const LineScan more = scan_unchecked(b, s, q);
      r.end = more.end;
      r.lines += more.lines;
      r.plain = s;
      return false;
    }
    ++r.lines;
    s = k + 1;
    // A slash that begins a line is never the stretch's last byte, which is an LF.
    if (s < q && b[s] == '/' && b[s + 1] == '&') [[unlikely]] {
      r.end = r.plain = s;
      return false;
    }
    return true;
  }
  // The rest of the stretch from i on, a byte at a time.
  LineScan finish(std::size_t i) {
    for (; i < q; ++i)
      if (b[i] == '\n' && !line_end(i)) return r;
    r.end = r.plain = q;
    return r;
  }
};

template <bool kCrlf>
LineScan scan_checked(const char* b, std::size_t p, std::size_t q) {
  CheckedScan<kCrlf> c{b, q, p, {}};
  if (b[p] == '/' && b[p + 1] == '&') return LineScan{p, 0, p};
  std::size_t i = p;
#ifdef __SSE2__
  // The line ends are found sixty-four bytes at a time.
  for (; q - i >= 64; i += 64)
    for (std::uint64_t m = lf_mask64(b + i); m != 0; m &= m - 1)
      if (!c.line_end(i + static_cast<std::size_t>(__builtin_ctzll(m)))) return c.r;
#endif
  return c.finish(i);
}

}  // namespace

LineScan scan_lines(const char* b, std::size_t p, std::size_t q, bool crlf, bool check) {
  if (!check) return scan_unchecked(b, p, q);
  return crlf ? scan_checked<true>(b, p, q) : scan_checked<false>(b, p, q);
}

}  // namespace tessaron
