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

// Tcl holds a character beyond U+FFFF as two code units and may stop
// between them when its output is full, which a fresh call cannot take up
// again; such a character is converted on its own, into `dst` whole or not
// at all.
int convert_whole(bool to_text, const char* src, int length, char* dst, int room, int& wrote, int& chars) {
  char piece[16];
  int read = 0;
  const int flags = TCL_ENCODING_START | TCL_ENCODING_END | TCL_ENCODING_NO_TERMINATE;
  const int code = to_text ? Tcl_ExternalToUtf(nullptr, utf8(), src, length, flags, nullptr, piece, sizeof piece, &read,
                                               &wrote, &chars)
                           : Tcl_UtfToExternal(nullptr, utf8(), src, length, flags, nullptr, piece, sizeof piece, &read,
                                               &wrote, &chars);
  if (code != TCL_OK || wrote > room) {
    wrote = chars = 0;
    return TCL_CONVERT_NOSPACE;
  }
  std::memcpy(dst, piece, static_cast<std::size_t>(wrote));
  return TCL_OK;
}

// From the system's bytes to Tcl's text: characters go through Tcl's own
// UTF-8 decoder, so they read exactly as they always did.
int bytes_to_text(ClientData, const char* src, int src_len, int flags, Tcl_EncodingState*, char* dst, int dst_len,
                  int* src_read, int* dst_wrote, int* dst_chars) {
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  const int char_limit = (flags & TCL_ENCODING_CHAR_LIMIT) && dst_chars ? *dst_chars : INT_MAX;
  int in = 0, out = 0, chars = 0, result = TCL_OK;
  while (in < src_len && chars < char_limit) {
    // A byte gives at least one byte of text: no need to look further than
    // the room left.
    const int look_to = std::min(src_len, in + (dst_len - out) + 4);
    int run = in, length = 0;
    while (run < look_to && (length = character_length(s + run, src_len - run)) > 0 && length < 4) run += length;
    if (run == in && length == 4) {
      int wrote = 0, made = 0;
      result = convert_whole(true, src + in, 4, dst + out, dst_len - out, wrote, made);
      if (result != TCL_OK) break;
      in += 4;
      out += wrote;
      chars += made;
      continue;
    }
    if (run > in) {
      int read = 0, wrote = 0, made = char_limit - chars;
      const int code = Tcl_ExternalToUtf(nullptr, utf8(), src + in, run - in,
                                         TCL_ENCODING_NO_TERMINATE | (flags & TCL_ENCODING_CHAR_LIMIT), nullptr,
                                         dst + out, dst_len - out, &read, &wrote, &made);
      in += read;
      out += wrote;
      chars += made;
      if (code != TCL_OK) {
        result = code;
        break;
      }
      continue;
    }
    if (length < 0 && !(flags & TCL_ENCODING_END)) {
      result = TCL_CONVERT_MULTIBYTE;  // the rest comes with the next call
      break;
    }
    if (dst_len - out < 3) {
      result = TCL_CONVERT_NOSPACE;
      break;
    }
    const unsigned stray = kStrayBase + s[in];
    dst[out++] = static_cast<char>(0xE0 | (stray >> 12));
    dst[out++] = static_cast<char>(0x80 | ((stray >> 6) & 0x3F));
    dst[out++] = static_cast<char>(0x80 | (stray & 0x3F));
    ++in;
    ++chars;
  }
  *src_read = in;
  *dst_wrote = out;
  if (dst_chars) *dst_chars = chars;
  return result;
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
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  const bool at_end = flags & TCL_ENCODING_END;
  int in = 0, out = 0, chars = 0, result = TCL_OK;
  while (in < src_len) {
    int run = in;
    bool partial = false;
    int length = 0;
    while (run < src_len && !is_stray_byte(s + run, src_len - run)) {
      length = piece_length(s + run, src_len - run, at_end);
      if (length > src_len - run) {
        if (!at_end) {
          partial = true;
          break;
        }
        length = src_len - run;
      }
      if (length >= 4) break;
      run += length;
    }
    if (run == in && !partial && length >= 4) {
      int wrote = 0, made = 0;
      result = convert_whole(false, src + in, length, dst + out, dst_len - out, wrote, made);
      if (result != TCL_OK) break;
      in += length;
      out += wrote;
      chars += made;
      continue;
    }
    if (run > in) {
      int read = 0, wrote = 0, made = 0;
      const int code = Tcl_UtfToExternal(nullptr, utf8(), src + in, run - in, TCL_ENCODING_NO_TERMINATE, nullptr,
                                         dst + out, dst_len - out, &read, &wrote, &made);
      in += read;
      out += wrote;
      chars += made;
      if (code != TCL_OK) {
        result = code;
        break;
      }
      continue;
    }
    if (partial) {
      result = TCL_CONVERT_MULTIBYTE;
      break;
    }
    if (out >= dst_len) {
      result = TCL_CONVERT_NOSPACE;
      break;
    }
    const unsigned stray = ((s[in] & 0x0Fu) << 12) | ((s[in + 1] & 0x3Fu) << 6) | (s[in + 2] & 0x3Fu);
    dst[out++] = static_cast<char>(stray - kStrayBase);
    in += 3;
    ++chars;
  }
  *src_read = in;
  *dst_wrote = out;
  if (dst_chars) *dst_chars = chars;
  return result;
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
