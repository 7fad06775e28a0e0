#include "util/plain_byte_array.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumora {

namespace {

constexpr std::size_t kBlock = 64;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Bit i of a mask stands for block[i]: `commas` for ',', `zeros` for '0', `others` for
// anything that is neither a comma nor a digit.
struct BlockMasks {
  std::uint64_t commas = 0;
  std::uint64_t zeros = 0;
  std::uint64_t others = 0;
  std::uint64_t above_2 = 0;   // '3' to '9' (and anything above '2' that is no digit)
  std::uint64_t twos = 0;
  std::uint64_t above_5 = 0;   // '6' to '9'
  std::uint64_t fives = 0;
};

BlockMasks classify(const char* block) {
  BlockMasks masks;
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  for (unsigned part = 0; part < kBlock / 16; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    const __m128i is_comma = _mm_cmpeq_epi8(bytes, comma);
    const __m128i offset = _mm_sub_epi8(bytes, zero);
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, nine), offset);
    const auto comma_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(is_comma));
    const auto zero_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
    const auto known_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(is_comma, digit)));
    const auto bits = [&](__m128i m) { return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(m))} << (16 * part); };
    masks.commas |= std::uint64_t{comma_bits} << (16 * part);
    masks.zeros |= std::uint64_t{zero_bits} << (16 * part);
    masks.others |= std::uint64_t{~known_bits & 0xFFFFu} << (16 * part);
    masks.above_2 |= bits(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('2')));
    masks.twos |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('2')));
    masks.above_5 |= bits(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('5')));
    masks.fives |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('5')));
  }
#else
  for (unsigned i = 0; i < kBlock; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (block[i] == ',') masks.commas |= bit;
    else if (block[i] == '0') masks.zeros |= bit;
    else if (!is_digit(block[i])) masks.others |= bit;
    if (static_cast<signed char>(block[i]) > '2') masks.above_2 |= bit;
    if (block[i] == '2') masks.twos |= bit;
    if (static_cast<signed char>(block[i]) > '5') masks.above_5 |= bit;
    if (block[i] == '5') masks.fives |= bit;
  }
#endif
  return masks;
}

// The four bytes at `p` with the first one lowest.
std::uint32_t load_le32(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  return word;
}

class Decoder {
 public:
  Decoder(std::string_view text, std::size_t start)
      : p_(text.data() + start + 1), end_(text.data() + text.size()), text_(text.data()) {}

  std::optional<PlainByteArray> run() {
    skip_blanks();
    if (p_ < end_ && *p_ == ']') return finish(ByteBuffer());
    // Each element takes at least two characters of what follows, its digit and a
    // separator, so this bound is never exceeded.
    ByteBuffer buffer(static_cast<std::size_t>(end_ - p_) / 2 + 1);
    out_ = buffer.data();
    const std::uint8_t* const first = out_;
    while (true) {
      if (end_ - p_ >= static_cast<std::ptrdiff_t>(kBlock + 4)) {
        const auto block = decode_block();
        if (block == Step::refused) return std::nullopt;
        if (block == Step::more) continue;
      }
      const Step step = decode_one();
      if (step == Step::refused) return std::nullopt;
      if (step == Step::done) break;
    }
    buffer.set_size(static_cast<std::size_t>(out_ - first));
    return finish(std::move(buffer));
  }

 private:
  enum class Step { more, done, refused, not_here };

  std::optional<PlainByteArray> finish(ByteBuffer bytes) {
    ++p_;  // ']'
    return PlainByteArray{std::move(bytes), static_cast<std::size_t>(p_ - text_)};
  }

  void skip_blanks() {
    while (p_ < end_ && is_blank(*p_)) ++p_;
  }

  // Every element of the next 64 characters that is made of digits and ends in a comma.
  // The element ends are found for the whole block at once and the digits are checked
  // on the block's masks, so no branch depends on a digit and one element's decoding
  // never waits on the one before.
  Step decode_block() {
    const BlockMasks masks = classify(p_);
    const std::uint64_t before_other = (masks.others & (~masks.others + 1)) - 1;  // all bits when there is none
    std::uint64_t commas = masks.commas & before_other;
    if (commas == 0) return Step::not_here;
    const std::uint64_t decoded = ~std::uint64_t{0} >> std::countl_zero(commas);  // up to the last comma
    const std::uint64_t digits = ~masks.commas & decoded;
    const std::uint64_t starts = (masks.commas << 1) | 1u;
    // An empty element (",," or a comma first), a leading zero, a fourth digit, or three
    // digits above 255.
    const std::uint64_t three_digits = starts & digits & (digits >> 1) & (digits >> 2);
    const std::uint64_t above_255 =
        three_digits & (masks.above_2 | (masks.twos & ((masks.above_5 >> 1) | ((masks.fives >> 1) & (masks.above_5 >> 2)))));
    if ((commas & starts) != 0 || (masks.zeros & starts & (digits >> 1)) != 0 ||
        (digits & (digits >> 1) & (digits >> 2) & (digits >> 3)) != 0 || above_255 != 0)
      return Step::refused;
    unsigned start = 0;
    while (commas != 0) {
      const auto comma = static_cast<unsigned>(std::countr_zero(commas));
      const unsigned length = comma - start;  // 1 to 3 digits
      // The digits moved to the top of a four-digit word, then that word's value by the
      // usual multiply-and-shift steps.
      std::uint32_t word = (load_le32(p_ + start) << (32u - 8u * length)) & 0x0F0F0F0Fu;
      word = (word * 2561u) >> 8;
      word = ((word & 0x00FF00FFu) * 6553601u) >> 16;
      *out_++ = static_cast<std::uint8_t>(word);
      start = comma + 1;
      commas &= commas - 1;
    }
    p_ += start;
    return Step::more;
  }

  // One element with the blanks around it and its separator.
  Step decode_one() {
    skip_blanks();
    const char* const digits = p_;
    unsigned value = 0;
    while (p_ < end_ && is_digit(*p_) && p_ - digits < 4) value = value * 10 + static_cast<unsigned>(*p_++ - '0');
    const auto length = p_ - digits;
    if (length == 0 || length > 3 || (length > 1 && *digits == '0') || value > 255) return Step::refused;
    *out_++ = static_cast<std::uint8_t>(value);
    skip_blanks();
    if (p_ == end_) return Step::refused;
    if (*p_ == ',') {
      ++p_;
      return Step::more;
    }
    return *p_ == ']' ? Step::done : Step::refused;
  }

  const char* p_;
  const char* const end_;
  const char* const text_;
  std::uint8_t* out_ = nullptr;
};

}  // namespace

std::optional<PlainByteArray> decode_plain_byte_array(std::string_view text, std::size_t start) {
  return Decoder(text, start).run();
}

}  // namespace lumora
