// File names through Tcl: every name reads as one text and comes back as
// the same bytes, names that are UTF-8 read as Tcl's own UTF-8 reads them,
// and Tcl finds a file whose name holds a byte that is no UTF-8.
#include "tk/file_names.hpp"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "gui_fixture.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::testing {
namespace {

using FileNamesTest = GuiTest;

// Tcl's text of `bytes` in `encoding` (the system's when null).
std::string tcl_text(const std::string& bytes, Tcl_Encoding encoding = nullptr) {
  Tcl_DString ds;
  Tcl_ExternalToUtfDString(encoding, bytes.data(), static_cast<int>(bytes.size()), &ds);
  std::string text(Tcl_DStringValue(&ds), static_cast<std::size_t>(Tcl_DStringLength(&ds)));
  Tcl_DStringFree(&ds);
  return text;
}

tk::Obj tcl_obj(const std::string& tcl) { return tk::Obj(Tcl_NewStringObj(tcl.data(), static_cast<int>(tcl.size()))); }

std::vector<std::string> names_to_try() {
  std::vector<std::string> names;
  for (int b = 0; b < 256; ++b) names.push_back("a" + std::string(1, static_cast<char>(b)) + "z");
  names.insert(names.end(), {
      "\xC3\xA9t\xC3\xA9.csv", "\xF0\x9F\x90\x9D bee.txt", "\xE2\x82\xAC", "\xC3", "\xE2\x82", "\xF0\x9F\x90",
      "\xC0\x80", "\xC1\xBF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xED\xB2\x80", "\xED\xA0\x80\xED\xB0\x80",
      "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF\xFE", "\x80\xBF", "\xC3\xBF and \xFF",
  });
  // Long mixtures, past the buffers conversions start with.
  std::uint32_t seed = 99;
  for (int n = 0; n < 20; ++n) {
    std::string name;
    for (int i = 0; i < 3000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const char* pieces[] = {"a", "\xC3\xA9", "\xFF", "\xF0\x9F\x90\x9D", "\xED\xB3\xBF", "\xE2", "/", " "};
      name += pieces[(seed >> 16) % 8];
    }
    names.push_back(name);
  }
  return names;
}

TEST_F(FileNamesTest, EveryNameComesBackAsTheSameBytes) {
  ASSERT_STREQ(Tcl_GetEncodingName(nullptr), tk::kFileNameEncoding) << "the tests run in a UTF-8 locale";
  for (const std::string& name : names_to_try()) {
    EXPECT_EQ(tk::native_file_name(tcl_obj(tcl_text(name))), name) << name.substr(0, 40);
  }
}

TEST_F(FileNamesTest, UnicodeNamesReadAsTclsOwnUtf8ReadsThem) {
  Tcl_Encoding utf8 = Tcl_GetEncoding(nullptr, "utf-8");
  for (const std::string name : {"plain.txt", "\xC3\xA9t\xC3\xA9.csv", "\xF0\x9F\x90\x9D bee.txt",
                                 "\xE4\xB8\xAD\xE6\x96\x87 \xD0\xB4\xD0\xB0.dat"}) {
    EXPECT_EQ(tcl_text(name), tcl_text(name, utf8)) << name;
  }
  Tcl_FreeEncoding(utf8);
}

// What Tk's file chooser does with the names it lists: glob, then the
// existence test on what glob gave.
TEST_F(FileNamesTest, TclFindsAFileNamedWithAByteThatIsNoUtf8) {
  TempFolder folder;
  const std::string name = "wing\xFF pattern.txt";
  folder.write(name, "#format\n0\n");
  const tk::Obj listed = interp().call_obj({"lindex", interp().call_obj({"glob", "-directory", folder.path(), "*"}), 0});
  EXPECT_EQ(tk::native_file_name(listed), folder / name);
  EXPECT_EQ(interp().call({"file", "exists", listed}), "1");
  EXPECT_EQ(interp().call({"file", "size", listed}), "10");
}

// Tcl's channels read in the system encoding, a few bytes at a time here:
// characters cut between two reads come out whole, and stray bytes come
// back as themselves when written out again.
TEST_F(FileNamesTest, ChannelsReadAndWriteTheSystemEncodingInSmallPieces) {
  TempFolder folder;
  std::string bytes;
  for (int i = 0; i < 500; ++i) bytes += "row \xC3\xA9\xF0\x9F\x90\x9D \xFF;\xE2\x82\xAC\n";
  const std::string in_file = folder.write("in.txt", bytes), out_file = folder / "out.txt";
  const tk::Obj in = interp().call_obj({"open", in_file, "r"});
  interp().call({"fconfigure", in, "-buffersize", 7, "-translation", "binary", "-encoding", tk::kFileNameEncoding});
  const tk::Obj text = interp().call_obj({"read", in});
  interp().call({"close", in});
  int length = 0;
  const char* read_text = Tcl_GetStringFromObj(text.get(), &length);
  EXPECT_EQ(std::string(read_text, static_cast<std::size_t>(length)), tcl_text(bytes)) << "as if read at once";
  const tk::Obj out = interp().call_obj({"open", out_file, "w"});
  interp().call({"fconfigure", out, "-buffersize", 5, "-translation", "binary", "-encoding", tk::kFileNameEncoding});
  interp().call({"puts", "-nonewline", out, text});
  interp().call({"close", out});
  EXPECT_EQ(folder.read("out.txt"), bytes);
}

}  // namespace
}  // namespace velutra::testing
