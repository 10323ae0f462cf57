// The tables kernel on AVX2 (this file alone gets -mavx2, never -mfma):
// eight pixels at a time. In tables mode red and blue follow from their own
// input by a constant offset (red_offset, blue_offset), so they are computed
// in the lanes; green's offset by (red, blue) is gathered from
// the green table. Pairs the table could not decide go to the reference.
#include "color/engine/avx2_kernels.h"

#if defined(__AVX2__)

#include "color/engine/avx2_pixels.h"

namespace {

using namespace avx2_pixels;

template <int BPP>
void run(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n) {
  const __m256i red_offset = _mm256_set1_epi32(p.red_offset);
  const __m256i blue_offset = _mm256_set1_epi32(p.blue_offset);
  // Four bytes from each entry's own address: the entry in the low half (the
  // last entry's high half is the record's next field, never used).
  const int* green = reinterpret_cast<const int*>(p.green);
  const __m256i undecided = _mm256_set1_epi32(GREEN_UNDECIDED);
  // The gather, the block's longest wait, is the head.
  struct Head {
    __m256i pixels, offset;
  };
  const auto head = [&](const uint8_t* in) __attribute__((always_inline)) {
    Head h;
    h.pixels = load_pixels<BPP>(in);
    const __m256i byte = _mm256_set1_epi32(0xff);
    const __m256i pair = _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(h.pixels, byte), 8),
                                         _mm256_and_si256(_mm256_srli_epi32(h.pixels, 16), byte));
    h.offset =
        _mm256_srai_epi32(_mm256_slli_epi32(_mm256_i32gather_epi32(green, pair, 2), 16), 16);
    return h;
  };
  Fallback fallback{p};
  for_blocks<BPP>(src, dst, n, &fallback, head,
                  [&](const Head& h, uint8_t* out, int valid, unsigned first)
                      __attribute__((always_inline)) {
                    const __m256i byte = _mm256_set1_epi32(0xff);
                    const __m256i r = _mm256_and_si256(h.pixels, byte);
                    const __m256i g = _mm256_and_si256(_mm256_srli_epi32(h.pixels, 8), byte);
                    const __m256i b = _mm256_and_si256(_mm256_srli_epi32(h.pixels, 16), byte);
                    const int open = _mm256_movemask_ps(_mm256_castsi256_ps(
                                         _mm256_cmpeq_epi32(h.offset, undecided))) &
                                     ((1 << valid) - 1);
                    store_noting_open<BPP>(out, h.pixels,
                                           clamp_bytes(_mm256_add_epi32(r, red_offset)),
                                           clamp_bytes(_mm256_add_epi32(g, h.offset)),
                                           clamp_bytes(_mm256_add_epi32(b, blue_offset)), open,
                                           &fallback, first);
                  });
}

}  // namespace

bool avx2_kernels_built() { return true; }

void tables_avx2(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n, int bpp) {
  if (bpp == 4)
    run<4>(p, src, dst, n);
  else
    run<3>(p, src, dst, n);
}

#else

bool avx2_kernels_built() { return false; }

void tables_avx2(const PreparedSettings&, const uint8_t*, uint8_t*, size_t, int) {}

#endif
