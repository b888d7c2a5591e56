/*
 * Computes, for one frame, a bitmask of the channels whose value falls outside [low, high], and
 * picks at run time which of two versions to use. The SSE2 version compares two doubles an
 * instruction and the AVX version four. Every version counts a NaN value as outside, because the
 * failed comparison leaves the channel's "inside" bit clear and the XOR turns it into an "outside"
 * bit. Callers take the function from FastestOutsideMask once and call it for each frame.
 */
#include "limits/outside_mask.h"

#include "decoder/channels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrovan {

std::uint32_t OutsideMaskTwoAtOnce(const double* values, const double* low, const double* high) {
  // The pair loops step by two with no single-channel tail, so an odd count would read one double
  // past each array.
  static_assert(kChannelCount % 2 == 0);
  std::uint32_t outside = 0;
#if defined(__SSE2__)
  const auto inside = [&](int k) {
    const __m128d v = _mm_loadu_pd(values + k);
    // Each comparison gives an all-ones lane where it holds, so the AND is all-ones only when both
    // hold; the cast lets the shuffle pick single float halves.
    return _mm_castpd_ps(_mm_and_pd(_mm_cmpge_pd(v, _mm_loadu_pd(low + k)),
                                    _mm_cmple_pd(v, _mm_loadu_pd(high + k))));
  };
  // Four channels a mask: the low halves of two pairs' answers side by side.
  int k = 0;
  for (; k + 4 <= kChannelCount; k += 4) {
    // Float lanes 0 and 2 of each answer are the low halves of channels k, k+1 and k+2, k+3, in
    // that order.
    const __m128 four = _mm_shuffle_ps(inside(k), inside(k + 2), _MM_SHUFFLE(2, 0, 2, 0));
    // Movemask sets a bit per inside channel, and ^15 flips it to outside: if only k and k+2 are
    // inside, 0b0101 becomes 0b1010.
    outside |= static_cast<std::uint32_t>(_mm_movemask_ps(four) ^ 15) << k;
  }
  // Picks up the last pair when the count is not a multiple of four; with 30 channels, 28 and 29.
  for (; k < kChannelCount; k += 2) {
    outside |= static_cast<std::uint32_t>(_mm_movemask_pd(_mm_castps_pd(inside(k))) ^ 3) << k;
  }
#else
  for (int k = 0; k < kChannelCount; ++k) {
    if (!(values[k] >= low[k] && values[k] <= high[k])) outside |= 1U << k;
  }
#endif
  return outside;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The target attribute lets this one function use AVX without building the whole file for it; it
// may run only where the processor has AVX.
__attribute__((target("avx"))) std::uint32_t OutsideMaskFourAtOnce(const double* values,
                                                                   const double* low,
                                                                   const double* high) {
  std::uint32_t outside = 0;
  int k = 0;
  for (; k + 4 <= kChannelCount; k += 4) {
    const __m256d v = _mm256_loadu_pd(values + k);
    // Ordered comparisons: a NaN is never inside.
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(v, _mm256_loadu_pd(low + k), _CMP_GE_OQ),
                                         _mm256_cmp_pd(v, _mm256_loadu_pd(high + k), _CMP_LE_OQ));
    outside |= static_cast<std::uint32_t>(_mm256_movemask_pd(inside) ^ 15) << k;
  }
  for (; k < kChannelCount; k += 2) {
    const __m128d v = _mm_loadu_pd(values + k);
    const __m128d inside = _mm_and_pd(_mm_cmp_pd(v, _mm_loadu_pd(low + k), _CMP_GE_OQ),
                                      _mm_cmp_pd(v, _mm_loadu_pd(high + k), _CMP_LE_OQ));
    outside |= static_cast<std::uint32_t>(_mm_movemask_pd(inside) ^ 3) << k;
  }
  return outside;
}
#endif

OutsideMaskFunction FastestOutsideMask() {
#if defined(__x86_64__) && defined(__GNUC__)
  // Asks the running processor, not the build, so one binary serves both kinds.
  if (__builtin_cpu_supports("avx")) return OutsideMaskFourAtOnce;
#endif
  return OutsideMaskTwoAtOnce;
}

}  // namespace kestrovan
