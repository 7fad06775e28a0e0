#include "util/json_scan.h"

#include "util/json.h"
#include "util/json_tokenizer.h"
#include "util/plain_byte_array.h"

namespace lumora {

namespace {

// The packed numbers of ScannedObject: seven bits a byte, low bits first, the high bit set
// on every byte but the last. A number n >= 1 takes at most n bytes, which is what bounds
// the record of a member by the member's text.
void put_number(std::vector<std::uint8_t>& out, std::size_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(n));
}

std::size_t take_number(const std::uint8_t*& at) {
  std::size_t n = 0;
  for (unsigned shift = 0;; shift += 7) {
    const std::uint8_t byte = *at++;
    n |= static_cast<std::size_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return n;
  }
}

}  // namespace

// The scan's rules are the parser's, but that a string's bytes and \u pairs are left for the
// parser to check when its member is taken: a bad string then fails only the argument that
// holds it.
constexpr JsonRules kArgumentRules{.plain_byte_arrays = true};

class JsonObjectScanner {
 public:
  explicit JsonObjectScanner(std::string_view text) : text_(text), tokens_(text) {}

  Result<ScannedObject> run() {
    ScannedObject out;
    out.text_ = text_;
    tokens_.skip_blanks();
    if (tokens_.peek() == '{') {
      out.is_object_ = true;
      LUMORA_CHECK(scan_top_object(out));
    } else if (!tokens_.value(0)) {
      return fail(tokens_.error_text());
    }
    if (!tokens_.end()) return fail(tokens_.error_text());
    return out;
  }

 private:
  Status scan_top_object(ScannedObject& out) {
    std::string key_error;  // the parser's, for an escaped key it refuses
    std::size_t previous_end = 0;
    std::size_t decoded_size = 0;
    const bool scanned = tokens_.object(0, [&](const JsonStringToken& key) {
      const auto key_start = static_cast<std::size_t>(key.quoted.data() - text_.data());
      const std::size_t key_end = key_start + key.quoted.size();
      tokens_.skip_blanks();
      const std::size_t value_start = tokens_.pos();
      std::optional<std::size_t> decoded;
      if (tokens_.peek() == '[') {
        // Each decoded element took two characters of the text before this value, so the
        // buffer still holds the most elements the rest of the text could.
        if (!out.decoded_.data()) out.decoded_ = ByteBuffer((text_.size() - value_start) / 2 + 1);
        if (auto array = decode_plain_byte_array(text_, value_start, out.decoded_.data() + decoded_size)) {
          decoded = array->size;
          decoded_size += array->size;
          tokens_.set_pos(array->end);
        }
      }
      if (!decoded && !tokens_.value(1)) return false;
      const std::size_t value_end = tokens_.pos();
      if (auto recorded = record_key(out.packed_, key_start - previous_end, key); !recorded) {
        key_error = std::move(recorded).error();
        return false;
      }
      put_number(out.packed_, value_start - key_end);
      put_number(out.packed_, value_end - value_start);
      put_number(out.packed_, decoded ? *decoded + 1 : 0);
      previous_end = value_end;
      ++out.count_;
      return true;
    });
    if (!scanned) return fail(key_error.empty() ? tokens_.error_text() : std::move(key_error));
    out.decoded_.set_size(decoded_size);
    return {};
  }

  // A key with escapes is decoded once here, which also refuses one the parser would; its
  // decoded text is kept in the record, as the scanned text does not hold it.
  static Status record_key(std::vector<std::uint8_t>& packed, std::size_t gap, const JsonStringToken& key) {
    put_number(packed, gap);
    put_number(packed, key.quoted.size());
    if (!key.escaped) {
      put_number(packed, 0);
      return {};
    }
    LUMORA_TRY(const json decoded_key, parse_json(key.quoted));
    const auto& decoded = decoded_key.get_ref<const std::string&>();
    put_number(packed, decoded.size() + 1);
    packed.insert(packed.end(), decoded.begin(), decoded.end());
    return {};
  }

  std::string_view text_;
  JsonTokenizer<kArgumentRules> tokens_;
};

ScannedObject::Iterator::Iterator(const ScannedObject& object) : object_(&object), next_(object.packed_.data()) {
  ++*this;
}

ScannedObject::Iterator& ScannedObject::Iterator::operator++() {
  if (next_ == object_->packed_.data() + object_->packed_.size()) {
    at_end_ = true;
    return *this;
  }
  const std::string_view text = object_->text_;
  const std::size_t key_start = text_offset_ + take_number(next_);
  const std::size_t quoted_size = take_number(next_);
  if (const std::size_t decoded_key = take_number(next_); decoded_key == 0) {
    member_.key = text.substr(key_start + 1, quoted_size - 2);
  } else {
    member_.key = std::string_view(reinterpret_cast<const char*>(next_), decoded_key - 1);
    next_ += decoded_key - 1;
  }
  const std::size_t value_start = key_start + quoted_size + take_number(next_);
  const std::size_t value_size = take_number(next_);
  member_.value_text = text.substr(value_start, value_size);
  text_offset_ = value_start + value_size;
  member_.bytes.reset();
  if (const std::size_t decoded = take_number(next_); decoded != 0) {
    member_.bytes = std::span(object_->decoded_.data() + decoded_offset_, decoded - 1);
    decoded_offset_ += decoded - 1;
  }
  return *this;
}

ScannedObject::Iterator ScannedObject::begin() const { return Iterator(*this); }

std::optional<JsonMember> ScannedObject::find(std::string_view key) const {
  std::optional<JsonMember> found;
  for (const auto& member : *this) {
    if (member.key == key) found = member;
  }
  return found;
}

Result<ScannedObject> scan_json_object(std::string_view text) { return JsonObjectScanner(text).run(); }

std::vector<std::string_view> json_array_elements(std::string_view array) {
  std::vector<std::string_view> elements;
  JsonTokenizer<kArgumentRules> tokens(array);
  tokens.skip_blanks();
  if (tokens.peek() != '[') return elements;
  // The array is well formed, so every element is read to its end.
  tokens.array(0, [&] {
    tokens.skip_blanks();
    const std::size_t start = tokens.pos();
    if (!tokens.value(1)) return false;
    elements.push_back(array.substr(start, tokens.pos() - start));
    return true;
  });
  return elements;
}

}  // namespace lumora
