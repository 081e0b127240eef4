#include "tk/file_names.hpp"

#include <tcl.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace tk {
namespace {

// Byte b of a name that begins no character reads as U+DC00 + b.
constexpr unsigned kStrayBase = 0xDC00;

Tcl_Encoding utf8() {
  static const Tcl_Encoding encoding = Tcl_GetEncoding(nullptr, "utf-8");
  return encoding;
}

// The length of the well-formed UTF-8 character at `s` (`left` bytes
// there), 0 when `s` begins none, -1 when the bytes could still begin one
// but end first. Overlong forms, surrogates and code points above U+10FFFF
// are no characters.
int character_length(const unsigned char* s, int left) {
  const unsigned b = s[0];
  if (b < 0x80) return 1;
  int length = 0;
  unsigned low = 0x80, high = 0xBF;  // what the second byte may be
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    if (k >= left) return -1;
    const unsigned c = s[k];
    if (k == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return 0;
  }
  return length;
}

// One call of a conversion procedure: how far it has come in its source
// and in its output.
struct Conversion {
  const char* src;
  int src_len;
  char* dst;
  int dst_len;
  int in = 0, out = 0, chars = 0;

  const unsigned char* at() const { return reinterpret_cast<const unsigned char*>(src) + in; }
  int left() const { return src_len - in; }
  int room() const { return dst_len - out; }

  // Hands the next `length` bytes to Tcl's own UTF-8 converter.
  int through_tcl(bool to_text, int length, int flags, int max_chars) {
    int read = 0, wrote = 0, made = max_chars;
    flags |= TCL_ENCODING_NO_TERMINATE;
    const int code = to_text ? Tcl_ExternalToUtf(nullptr, utf8(), src + in, length, flags, nullptr, dst + out, room(),
                                                 &read, &wrote, &made)
                             : Tcl_UtfToExternal(nullptr, utf8(), src + in, length, flags, nullptr, dst + out, room(),
                                                 &read, &wrote, &made);
    in += read;
    out += wrote;
    chars += made;
    return code;
  }

  // Tcl holds a character beyond U+FFFF as two code units and may stop
  // between them when its output is full, which a fresh call cannot take
  // up again; such a character goes on its own, whole or not at all.
  int whole(bool to_text, int length) {
    char piece[16];
    Conversion alone{src + in, length, piece, static_cast<int>(sizeof piece)};
    if (alone.through_tcl(to_text, length, TCL_ENCODING_START | TCL_ENCODING_END, 0) != TCL_OK ||
        alone.out > room()) {
      return TCL_CONVERT_NOSPACE;
    }
    std::memcpy(dst + out, piece, static_cast<std::size_t>(alone.out));
    in += length;
    out += alone.out;
    chars += alone.chars;
    return TCL_OK;
  }

  int finish(int result, int* src_read, int* dst_wrote, int* dst_chars) const {
    *src_read = in;
    *dst_wrote = out;
    if (dst_chars) *dst_chars = chars;
    return result;
  }
};

// From the system's bytes to Tcl's text: characters go through Tcl's own
// UTF-8 decoder, so they read exactly as they always did; each other byte
// becomes its code point.
int bytes_to_text(ClientData, const char* src, int src_len, int flags, Tcl_EncodingState*, char* dst, int dst_len,
                  int* src_read, int* dst_wrote, int* dst_chars) {
  Conversion c{src, src_len, dst, dst_len};
  const int char_limit = (flags & TCL_ENCODING_CHAR_LIMIT) && dst_chars ? *dst_chars : INT_MAX;
  int result = TCL_OK;
  while (result == TCL_OK && c.left() > 0 && c.chars < char_limit) {
    // A byte gives at least one byte of text: no need to look further than
    // the room left.
    const int look_to = std::min(c.left(), c.room() + 4);
    int run = 0, length = 0;
    while (run < look_to && (length = character_length(c.at() + run, c.left() - run)) > 0 && length < 4) run += length;
    if (run > 0) {
      result = c.through_tcl(true, run, flags & TCL_ENCODING_CHAR_LIMIT, char_limit - c.chars);
    } else if (length == 4) {
      result = c.whole(true, 4);
    } else if (length < 0 && !(flags & TCL_ENCODING_END)) {
      result = TCL_CONVERT_MULTIBYTE;  // the rest comes with the next call
    } else if (c.room() < 3) {
      result = TCL_CONVERT_NOSPACE;
    } else {
      const unsigned stray = kStrayBase + *c.at();
      c.dst[c.out++] = static_cast<char>(0xE0 | (stray >> 12));
      c.dst[c.out++] = static_cast<char>(0x80 | ((stray >> 6) & 0x3F));
      c.dst[c.out++] = static_cast<char>(0x80 | (stray & 0x3F));
      ++c.in;
      ++c.chars;
    }
  }
  return c.finish(result, src_read, dst_wrote, dst_chars);
}

// Tcl's three-byte form of a code point from U+D800 (`first` and `last`
// bound its second byte).
bool is_surrogate_form(const unsigned char* s, int left, unsigned first, unsigned last) {
  return left >= 3 && s[0] == 0xED && s[1] >= first && s[1] <= last && (s[2] & 0xC0) == 0x80;
}
bool is_stray_byte(const unsigned char* s, int left) { return is_surrogate_form(s, left, 0xB2, 0xB3); }

// The bytes of Tcl's text at `s` that go together: a character, or a high
// and a low surrogate of one pair, whose low half is then no stray byte.
// More than `left` when the text ends inside them.
int piece_length(const unsigned char* s, int left, bool at_end) {
  const unsigned b = s[0];
  if (is_surrogate_form(s, left, 0xA0, 0xAF)) {
    if (left >= 6) return is_surrogate_form(s + 3, left - 3, 0xB0, 0xBF) ? 6 : 3;
    return at_end ? 3 : 6;
  }
  return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// From Tcl's text to the system's bytes: all but the stray bytes through
// Tcl's own UTF-8 encoder.
int text_to_bytes(ClientData, const char* src, int src_len, int flags, Tcl_EncodingState*, char* dst, int dst_len,
                  int* src_read, int* dst_wrote, int* dst_chars) {
  Conversion c{src, src_len, dst, dst_len};
  const bool at_end = flags & TCL_ENCODING_END;
  int result = TCL_OK;
  while (result == TCL_OK && c.left() > 0) {
    int run = 0, length = 0;
    bool partial = false;
    while (run < c.left() && !is_stray_byte(c.at() + run, c.left() - run)) {
      length = std::min(piece_length(c.at() + run, c.left() - run, at_end), at_end ? c.left() - run : INT_MAX);
      if (length > c.left() - run) partial = true;
      if (partial || length >= 4) break;
      run += length;
    }
    if (run > 0) {
      result = c.through_tcl(false, run, 0, 0);
    } else if (partial) {
      result = TCL_CONVERT_MULTIBYTE;
    } else if (length >= 4) {
      result = c.whole(false, length);
    } else if (c.room() < 1) {
      result = TCL_CONVERT_NOSPACE;
    } else {
      const unsigned char* t = c.at();
      const unsigned stray = ((t[0] & 0x0Fu) << 12) | ((t[1] & 0x3Fu) << 6) | (t[2] & 0x3Fu);
      c.dst[c.out++] = static_cast<char>(stray - kStrayBase);
      c.in += 3;
      ++c.chars;
    }
  }
  return c.finish(result, src_read, dst_wrote, dst_chars);
}

}  // namespace

void use_file_name_encoding() {
  static const bool done = [] {
    if (std::strcmp(Tcl_GetEncodingName(nullptr), "utf-8") != 0) return false;
    static const Tcl_EncodingType type = {kFileNameEncoding, &bytes_to_text, &text_to_bytes, nullptr, nullptr, 1};
    Tcl_CreateEncoding(&type);  // kept for the process's life
    return Tcl_SetSystemEncoding(nullptr, kFileNameEncoding) == TCL_OK;
  }();
  (void)done;
}

std::string native_file_name(const Obj& name) {
  int length = 0;
  const char* text = Tcl_GetStringFromObj(name.get(), &length);
  Tcl_DString ds;
  Tcl_UtfToExternalDString(nullptr, text, length, &ds);
  std::string native(Tcl_DStringValue(&ds), static_cast<std::size_t>(Tcl_DStringLength(&ds)));
  Tcl_DStringFree(&ds);
  return native;
}

}  // namespace tk
