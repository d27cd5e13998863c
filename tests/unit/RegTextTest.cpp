/*
 * Checks the conversion between registry export text and the key map in both directions. Fixed
 * texts pin down the exact output and the accepted value forms. Round trips, cut files, damaged
 * lines and raw noise then check that a value is read whole or not at all. The last tests cover
 * UTF-16 files, the letter case of names, and which names can be stored.
 */
#include <gtest/gtest.h>

#include <string>

#include "RegText.h"

namespace plat {
namespace {

constexpr const char* Key = "Software\\tarnwick\\vessk";

// A bare literal ends at its first zero byte, so callers that want the terminator included pass a
// view with an explicit length.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(RegText, WritesThePositionAsTheSystemExportsIt) {
  TRegKeys keys;
  keys[Key]["l"] = {4, {0xB8, 0, 0, 0}};
  // The data is little-endian and the text shows the number: FE FF FF FF becomes fffffffe, which
  // is -2.
  keys[Key]["t"] = {4, {0xFE, 0xFF, 0xFF, 0xFF}};
  EXPECT_EQ(WriteRegText(keys),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n"
            "\"l\"=dword:000000b8\n"
            "\"t\"=dword:fffffffe\n"
            "\n");
}

TEST(RegText, ReadsEachValueForm) {
  // Lines end in CRLF here, though the writer uses LF. The hex(7) value continues over three
  // lines, indented by blanks or a tab, and must join into the five bytes 61 00 62 00 00.
  const TRegKeys keys = ParseRegText(
      "REGEDIT4\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\r\n"
      "\"l\"=dword:000000B8\r\n"
      "\"s\"=\"C:\\\\dir \\\"q\\\"\"\r\n"
      "\"b\"=hex:01,ff,7A\r\n"
      "\"e\"=hex:\r\n"
      "\"m\"=hex(7):61,00,\\\r\n"
      "  62,00,\\\r\n"
      "\t00\r\n"
      "\"q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
      "@=\"default\"\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\empty]\r\n");
  ASSERT_TRUE(keys.contains(Key));
  const TRegValues& v = keys.at(Key);
  EXPECT_EQ(v.at("l"), (TRegValue{4, {0xB8, 0, 0, 0}}));
  // Quoted text has no terminator in the file; the parser adds it, so ten unescaped characters
  // give eleven bytes.
  EXPECT_EQ(v.at("s"), (TRegValue{1, Bytes(std::string_view("C:\\dir \"q\"\0", 11))}));
  EXPECT_EQ(v.at("b"), (TRegValue{3, {0x01, 0xFF, 0x7A}}));
  EXPECT_EQ(v.at("e"), (TRegValue{3, {}}));
  EXPECT_EQ(v.at("m"), (TRegValue{7, {'a', 0, 'b', 0, 0}}));
  EXPECT_EQ(v.at("q"), (TRegValue{0xB, {1, 0, 0, 0, 0, 0, 0, 0}}));
  // The default value, written @ in the text, has the empty name in the map.
  EXPECT_EQ(v.at(""), (TRegValue{1, Bytes(std::string_view("default\0", 8))}));
  EXPECT_EQ(v.size(), 7u);
  EXPECT_TRUE(keys.contains("Software\\empty"));
  EXPECT_TRUE(keys.at("Software\\empty").empty());
}

TEST(RegText, RoundTripsEveryKindOfValueInAStableOrder) {
  TRegKeys keys;
  keys[Key]["l"] = {4, {0xB8, 0, 0, 0}};
  keys[Key]["t"] = {4, {0, 0, 0, 0x80}};
  // Two bytes cannot fill the eight digits of dword:, so the type alone must not decide how a
  // value is written. Likewise the unterminated text below would gain a zero if it were read back
  // from quotes.
  keys[Key]["short dword"] = {4, {1, 2}};
  keys[Key]["string"] = {1, Bytes(std::string_view("a \"quoted\" \\path\\\0", 18))};
  keys[Key]["no terminator"] = {1, Bytes("abc")};
  keys[Key]["inner zero"] = {1, Bytes(std::string_view("a\0b\0", 4))};
  keys[Key]["line break"] = {1, Bytes(std::string_view("a\nb\0", 4))};
  keys[Key]["empty string"] = {1, {0}};
  keys[Key]["big-endian"] = {5, {0, 0, 0, 1}};
  keys[Key]["empty binary"] = {3, {}};
  keys[Key]["type 0"] = {0, {9}};
  keys[Key]["high type"] = {0xFFFF0001u, {1}};
  keys[Key][""] = {1, Bytes(std::string_view("default\0", 8))};
  keys[Key]["\"@\\name"] = {4, {1, 0, 0, 0}};
  std::vector<uint8_t> longData;
  longData.reserve(300);
  // The cast wraps after 255, so the data holds every byte value and is long enough to need
  // several lines.
  for (int i = 0; i < 300; ++i) longData.push_back(static_cast<uint8_t>(i));
  keys[Key]["long binary"] = {3, longData};
  // Indexing alone creates the key; a key without values must survive the round trip too.
  keys["Software\\empty"];
  keys[""]["at the root"] = {4, {1, 0, 0, 0}};
  // The path holds a closing bracket and ends in a blank: stopping at the first bracket or
  // trimming the path would lose this key.
  keys["Software\\odd]name "]["x"] = {3, {1}};

  const std::string text = WriteRegText(keys);
  EXPECT_EQ(ParseRegText(text), keys);
  EXPECT_EQ(WriteRegText(ParseRegText(text)), text);
  // Long data is wrapped into lines that a text editor shows whole.
  size_t lineStart = 0;
  // The step moves lineStart past the break just found and searches on from there, so nl -
  // lineStart is the length of a line without its break.
  for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', lineStart = nl + 1))
    EXPECT_LE(nl - lineStart, 80u) << text.substr(lineStart, nl - lineStart);
}

TEST(RegText, AFileCutOffMidLineKeepsTheLinesBeforeTheCut) {
  TRegKeys keys;
  keys[Key]["a"] = {4, {1, 0, 0, 0}};
  // A cut between the lines of this value must drop all of it, not leave the bytes of its first
  // line.
  keys[Key]["b"] = {3, std::vector<uint8_t>(60, 0xAB)};  // spans two lines
  keys[Key]["c"] = {1, Bytes(std::string_view("text\0", 5))};
  keys[Key]["d"] = {4, {0x78, 0x56, 0x34, 0x12}};
  const std::string text = WriteRegText(keys);

  // Whatever the cut, every value read is one that was written, whole.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    const TRegKeys read = ParseRegText(std::string_view(text).substr(0, cut));
    // Cuts that fall before the end of the key's header give no key, so there is nothing to
    // compare.
    if (!read.contains(Key)) continue;
    for (const auto& [name, value] : read.at(Key)) EXPECT_EQ(value, keys[Key][name]) << "cut " << cut;
  }
  // Cut inside the last value: only that one is lost.
  const size_t lastLine = text.find("\"d\"");
  // The longest cut here still lacks the last digit: dword:1234567 has seven digits and must be
  // dropped, not read as a smaller number.
  for (size_t cut = lastLine; cut < text.find('\n', lastLine); ++cut) {
    TRegKeys expected = keys;
    expected[Key].erase("d");
    EXPECT_EQ(ParseRegText(std::string_view(text).substr(0, cut)), expected) << "cut " << cut;
  }
}

TEST(RegText, SkipsDamagedLinesAndValuesOutsideTheKey) {
  // Only l and t survive. The line after "broken" is no hex data, so the unfinished continuation
  // must not swallow t. Values under another root, a damaged header or an empty path must be
  // dropped, not added to the key opened before.
  const TRegKeys keys = ParseRegText(
      "REGEDIT4\n"
      "\"before\"=dword:00000001\n"  // no key yet
      "[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n"
      "garbage line\n"
      "\"l\"=dword:000000b8\n"
      "\"short\"=dword:b8\n"
      "\"long\"=dword:0000000b8\n"
      "\"nothex\"=dword:0000000g\n"
      "\"open\"=\"no end\n"
      "\"after\"=\"x\" junk\n"
      "\"escape\"=\"\\n\"\n"
      "\"odd\"=hex:0,1\n"
      "\"trailing\"=hex:01,\n"
      "\"badtype\"=hex(zz):01\n"
      "\"bigtype\"=hex(123456789):01\n"
      "\"unclosed\"=hex(4:01\n"
      "\"broken\"=hex:01,\\\n"
      "\"t\"=dword:000000c3\n"
      "\"noequals\" dword:00000001\n"
      "\"deleted\"=-\n"
      "=dword:00000001\n"
      "[HKEY_LOCAL_MACHINE\\Software\\tarnwick\\vessk]\n"
      "\"other root\"=dword:00000001\n"
      "[HKEY_CURRENT_USER\\Software\\damaged\n"
      "\"after damaged\"=dword:00000001\n"
      "[HKEY_CURRENT_USER\\]\n"
      "\"empty path\"=dword:00000001\n");
  TRegKeys expected;
  expected[Key]["l"] = {4, {0xB8, 0, 0, 0}};
  expected[Key]["t"] = {4, {0xC3, 0, 0, 0}};
  EXPECT_EQ(keys, expected);
}

TEST(RegText, SurvivesArbitraryBytes) {
  // Every byte value, NULs and lone escapes included, in every value position.
  std::string noise;
  for (int i = 0; i < 256; ++i) noise += static_cast<char>(i);
  // The noise contains quotes, backslashes and line breaks, so it falls apart into several damaged
  // lines. The y line after it is intact, and reading it shows that the parser recovers at a later
  // line.
  const std::string text = "[HKEY_CURRENT_USER\\k]\n\"" + noise + "\"=hex(" + noise + "\n\"x\"=\"" + noise +
                           "\n@=hex:\\\n" + noise + "\n\"y\"=dword:00000002\n";
  const TRegKeys keys = ParseRegText(text);
  ASSERT_TRUE(keys.contains("k"));
  EXPECT_EQ(keys.at("k").at("y"), (TRegValue{4, {2, 0, 0, 0}}));
  EXPECT_EQ(ParseRegText(WriteRegText(keys)), keys);
}

// A file in UTF-16 is read as text and written back to the same bytes, even where its units
// are not valid UTF-16 (a lone surrogate); one of an odd length is not text at all.
TEST(RegText, UTF16FilesComeBackAsTheyWere) {
  // The first is little-endian and the second big-endian. Both hold the pair D83C DF32, which is
  // U+1F332 and in UTF-8 F0 9F 8C B2, and then lone surrogates. Explicit lengths keep the zero
  // bytes.
  const std::string units[] = {
      std::string("\xFF\xFE" "R\0" "\x3C\xD8" "\x32\xDF" "\x00\xD8" "x\0" "\x00\xDC", 14),
      std::string("\xFE\xFF" "\0R" "\xD8\x3C" "\xDF\x32" "\xDC\x00", 10),
  };
  for (const std::string& bytes : units) {
    TRegEncoding encoding = TRegEncoding::Bytes;
    const auto text = DecodeRegFile(bytes, encoding);
    ASSERT_TRUE(text);
    EXPECT_NE(encoding, TRegEncoding::Bytes);
    EXPECT_TRUE(text->starts_with("R\xF0\x9F\x8C\xB2"));
    EXPECT_EQ(EncodeRegFile(*text, encoding), bytes);
  }
  TRegEncoding encoding = TRegEncoding::Bytes;
  // Three bytes follow the mark, which leaves half a unit over.
  EXPECT_FALSE(DecodeRegFile(std::string("\xFF\xFER\0x", 5), encoding));
  // Without a mark the bytes pass through unchanged, even with a UTF-8 character cut short at the
  // end.
  EXPECT_EQ(DecodeRegFile("REGEDIT4\n\xE3\x83", encoding), "REGEDIT4\n\xE3\x83");
  EXPECT_EQ(encoding, TRegEncoding::Bytes);
}

TEST(RegText, KeysAndNamesAreOneWhateverTheirLetters) {
  const TRegKeys keys = ParseRegText(
      "[hkey_current_user\\SOFTWARE\\Tarnwick\\VESSK]\n\"L\"=dword:00000001\n"
      "[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n\"l\"=dword:00000002\n\"T\"=dword:00000003\n");
  // The second header differs only in case, so it adds to the first key, whose spelling stays. Its
  // l replaces the earlier 1 with 2, and lookups with Key ignore case as well.
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.begin()->first, "SOFTWARE\\Tarnwick\\VESSK");
  EXPECT_EQ(keys.at(Key).size(), 2u);
  EXPECT_EQ(keys.at(Key).at("l"), (TRegValue{4, {2, 0, 0, 0}}));
  EXPECT_EQ(keys.at(Key).at("t"), (TRegValue{4, {3, 0, 0, 0}}));
}

TEST(RegText, NamesWithLineBreaksCannotBeStored) {
  EXPECT_TRUE(IsStorableName("Software\\tarnwick\\vessk"));
  EXPECT_TRUE(IsStorableName(""));
  // A name has to fit on one line of the text, so either line break character rules it out.
  EXPECT_FALSE(IsStorableName("a\nb"));
  EXPECT_FALSE(IsStorableName("a\r"));
}

}  // namespace
}  // namespace plat
