#include "util/plain_byte_array.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumora {

namespace {

constexpr std::size_t kBlock = 64;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One block of 64 characters, read at once. Bit i of a mask stands for block[i]: `commas`
// for ',', `zeros` for '0', `others` for anything that is neither a comma nor a digit,
// `too_large` where block[i] and the (at most two) digits right before it make a number
// above 255. `ends[i]` is the value modulo 256 of that number: at an element's last digit,
// the element's value.
struct BlockScan {
  std::uint64_t commas = 0;
  std::uint64_t zeros = 0;
  std::uint64_t others = 0;
  std::uint64_t too_large = 0;
  std::uint8_t ends[kBlock];
};

// Reads block[-2] to block[63].
void scan_block(const char* block, BlockScan& scan) {
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i two = _mm_set1_epi8(2);
  const __m128i five = _mm_set1_epi8(5);
  // The digit values of the 16 characters at `at` (0 for any other character).
  const auto digit_values = [&](const char* at, __m128i& is_digit) {
    const __m128i offset = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), zero);
    is_digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, nine), offset);
    return _mm_and_si128(offset, is_digit);
  };
  const auto times_ten = [](__m128i x) {
    const __m128i twice = _mm_add_epi8(x, x);
    const __m128i four = _mm_add_epi8(twice, twice);
    return _mm_add_epi8(_mm_add_epi8(four, four), twice);
  };
  for (unsigned part = 0; part < kBlock / 16; ++part) {
    const char* at = block + 16 * part;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i is_digit, is_tens, is_hundreds;
    const __m128i ones = digit_values(at, is_digit);
    const __m128i tens = digit_values(at - 1, is_tens);
    const __m128i hundreds = _mm_and_si128(digit_values(at - 2, is_hundreds), is_tens);
    const __m128i value = _mm_add_epi8(times_ten(_mm_add_epi8(times_ten(hundreds), tens)), ones);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(scan.ends + 16 * part), value);
    // Above 255: hundreds above 2, or 2 and then tens above 5, or 5 and ones above 5.
    const __m128i large = _mm_or_si128(
        _mm_cmpgt_epi8(hundreds, two),
        _mm_and_si128(_mm_cmpeq_epi8(hundreds, two),
                      _mm_or_si128(_mm_cmpgt_epi8(tens, five),
                                   _mm_and_si128(_mm_cmpeq_epi8(tens, five), _mm_cmpgt_epi8(ones, five)))));
    const __m128i is_comma = _mm_cmpeq_epi8(bytes, comma);
    const auto bits = [&](__m128i m) {
      return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(m))} << (16 * part);
    };
    scan.commas |= bits(is_comma);
    scan.zeros |= bits(_mm_cmpeq_epi8(bytes, zero));
    scan.others |= ~bits(_mm_or_si128(is_comma, is_digit)) & (std::uint64_t{0xFFFF} << (16 * part));
    scan.too_large |= bits(large);
  }
#else
  const auto digit_value = [&](int i) { return is_digit(block[i]) ? static_cast<unsigned>(block[i] - '0') : 0u; };
  for (int i = 0; i < static_cast<int>(kBlock); ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (block[i] == ',') scan.commas |= bit;
    else if (block[i] == '0') scan.zeros |= bit;
    else if (!is_digit(block[i])) scan.others |= bit;
    const bool has_tens = is_digit(block[i - 1]);
    const unsigned value = digit_value(i) + 10 * digit_value(i - 1) + (has_tens ? 100 * digit_value(i - 2) : 0);
    if (value > 255) scan.too_large |= bit;
    scan.ends[i] = static_cast<std::uint8_t>(value);
  }
#endif
}

// With kKeep the bytes go to `out`; without, only the array's end is found (and `out` is
// never touched).
template <bool kKeep>
class Decoder {
 public:
  Decoder(std::string_view text, std::size_t start, std::uint8_t* out)
      : p_(text.data() + start + 1), end_(text.data() + text.size()), text_(text.data()), out_(out) {}

  std::optional<PlainByteArray> run() {
    const std::uint8_t* const first = out_;
    skip_blanks();
    if (p_ < end_ && *p_ == ']') return finish(first);
    while (true) {
      // A block reads 64 characters and the two before them.
      if (end_ - p_ >= static_cast<std::ptrdiff_t>(kBlock + 4) && p_ - text_ >= 2) {
        const auto block = decode_block();
        if (block == Step::refused) return std::nullopt;
        if (block == Step::more) continue;
      }
      const Step step = decode_one();
      if (step == Step::refused) return std::nullopt;
      if (step == Step::done) break;
    }
    return finish(first);
  }

 private:
  enum class Step { more, done, refused, not_here };

  std::optional<PlainByteArray> finish(const std::uint8_t* first) {
    ++p_;  // ']'
    return PlainByteArray{static_cast<std::size_t>(out_ - first), static_cast<std::size_t>(p_ - text_)};
  }

  void skip_blanks() {
    while (p_ < end_ && is_blank(*p_)) ++p_;
  }

  // Every element of the next 64 characters that is made of digits and ends in a comma.
  // The element ends are found for the whole block at once and the digits are checked
  // on the block's masks, so no branch depends on a digit and one element's decoding
  // never waits on the one before.
  Step decode_block() {
    BlockScan scan;
    scan_block(p_, scan);
    const std::uint64_t before_other = (scan.others & (~scan.others + 1)) - 1;  // all bits when there is none
    std::uint64_t commas = scan.commas & before_other;
    if (commas == 0) return Step::not_here;
    const std::uint64_t decoded = ~std::uint64_t{0} >> std::countl_zero(commas);  // up to the last comma
    const std::uint64_t digits = ~scan.commas & decoded;
    const std::uint64_t starts = (scan.commas << 1) | 1u;
    const std::uint64_t last_digits = commas >> 1;
    // An empty element (",," or a comma first), a leading zero, a fourth digit, or three
    // digits above 255.
    if ((commas & starts) != 0 || (scan.zeros & starts & (digits >> 1)) != 0 ||
        (digits & (digits >> 1) & (digits >> 2) & (digits >> 3)) != 0 || (scan.too_large & last_digits) != 0)
      return Step::refused;
    // Each element's value stands at its last digit, just before its comma.
    if constexpr (kKeep) {
      for (std::uint64_t marks = last_digits; marks != 0; marks &= marks - 1)
        *out_++ = scan.ends[std::countr_zero(marks)];
    }
    p_ += 64 - std::countl_zero(commas);  // past the last comma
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
    if constexpr (kKeep) *out_++ = static_cast<std::uint8_t>(value);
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
  std::uint8_t* out_;
};

}  // namespace

std::optional<PlainByteArray> decode_plain_byte_array(std::string_view text, std::size_t start, std::uint8_t* out) {
  return Decoder<true>(text, start, out).run();
}

std::optional<std::size_t> plain_byte_array_end(std::string_view text, std::size_t start) {
  const auto array = Decoder<false>(text, start, nullptr).run();
  if (!array) return std::nullopt;
  return array->end;
}

}  // namespace lumora
