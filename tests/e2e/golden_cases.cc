/*
 * Holds the table of end-to-end runs that the golden test replays: each row joins a name, the
 * arguments for kivo, and the files the run reads. The files are held as functions, not bytes, so
 * texts and fonts are made only when a case runs. The test then writes each result under its row's
 * file name in a temporary directory, starts kivo there and compares document, errors and status
 * with the kept files byte for byte. So the names in a row's arguments must agree with the names
 * in its file list, and what a maker returns has to be the same on every run.
 */
#include "e2e/golden_cases.h"

#include "e2e/harness.h"
#include "e2e/test_fonts.h"
#include "support/cff_fonts.h"
#include "support/ttf_builder.h"

namespace {

// The Chinese literals here are UTF-8, so a text meant as Big5 has to pass through this function
// once, after it is put together. ASCII, control characters included, keeps its bytes. Rows that
// need exact or broken bytes write them as escapes and do not come through here.
std::string big5(const std::string& utf8) {
  return convert(utf8, "UTF-8", "BIG5");
}

// ---- The texts ---------------------------------------------------------------------

// A page and more of Chinese and English lines: long lines, punctuation at
// their ends, a tab, a doubled control character, a form feed.
std::string modes_text() {
  std::string text;
  // Eleven entries, one for each line of text. The long English sentence is two adjacent literals
  // that the compiler joins into one entry, so a comma lost between two other entries would merge
  // them just as quietly. The empty entry becomes a blank line.
  const char* const lines[] = {
      "天地玄黃，宇宙洪荒。日月盈昃，辰宿列張。寒來暑往，秋收冬藏。",
      "The quick brown fox jumps over the lazy dog; (brackets) and \"quotes\" and 'ticks'.",
      "閏餘成歲，律呂調陽。雲騰致雨，露結為霜。金生麗水，玉出崑岡。劍號巨闕，珠稱夜光。",
      "Mixed 中文 and English 在同一行 with numbers 12345 and a mail a@@b.org.",
      "\tA tabbed line\tand another\tstop.",
      "果珍李柰，菜重芥薑。海鹹河淡，鱗潛羽翔。龍師火帝，鳥官人皇。始制文字，乃服衣裳。",
      "推位讓國，有虞陶唐。弔民伐罪，周發殷湯。坐朝問道，垂拱平章。愛育黎首，臣伏戎羌。",
      "A very long English line that runs on and on past the right margin of the paper so that "
      "it is cut or wrapped, whichever the layout does with it, and still goes on.",
      "「引號」『雙引號』（括號）【方括號】《書名》〈篇名〉——破折號……刪節號、頓號。",
      "",
      "遐邇壹體，率賓歸王。鳴鳳在竹，白駒食場。化被草木，賴及萬方。",
  };
  // Four rounds of eleven lines give 44 lines, which carries the text past one page.
  for (int round = 0; round < 4; ++round)
    for (const char* line : lines) text += std::string(line) + "\n";
  // The form feed is the first character of its line, straight after the newline of the last
  // round, and two more lines follow it.
  text += "\f第二頁從換頁字元開始。\nThe last line.\n";
  return big5(text);
}

// Control codes of every kind, in a Big5 text.
std::string codes_text() {
  // One long text in which settings carry on until another code changes them, so order matters:
  // many lines put back what they set, as @tk1@ and @tk0@ do around the kerned sentence, and a
  // line added in between can alter all that follows. The text leans on its rows: @fc4@ needs the
  // font 4 given by fonts(), @fc5@ relies on no font 5 being given, picture.eps must be among the
  // files and missing.eps must stay out of them. The \xe2\x94 escapes are UTF-8 box-drawing
  // characters, converted with the rest.
  return big5(
      "@fe6fb1fs20@@ieCentred Title@@fs12fb0fe2@\n"
      "@cb@Top again. @cx10+@ten cells on @cx4-@four back @cx@start.\n"
      "@cy1+@One line down. @cy@ First line. @cy2+@\n"
      "@d4@Wide 字距 @d2dx3dy6@narrow 行距 @dx2dy8@back.\n"
      "@dz4@\n\nSaved space.@dz0@\n"
      "@dt4@\ttab\tof four@dt8@\n"
      "@fs16@大字 @fs4-@小一點 @fsx20@寬 @fsy20@高 @fs12@一般\n"
      "@fsx0@Refused size.\n"
      "@fb1@Bold @fb0fi1@Italic 斜體 @fix40fiy10@Slanted 斜 @fi0fix20fiy0@plain\n"
      "@fo1@Outlined 空心 @fo0fr30@轉 @fr15+@再轉 @fr0@正\n"
      "@fc4@另一種字型 @fc3@ back @fc5@ no such font @fc3@\n"
      "@fe0@AvantGarde @fe1@Bookman @fe3@Helvetica @fe4@Schoolbook @fe5@Palatino @fe2@Courier\n"
      "@kr80@紅 @kr0kg60@綠 @kg0kb90@藍 @kb0gg50@灰 @gg10+@灰 @gg0kr0@黑\n"
      "@gw3@@gb1@框 one@gb1@ @gw1@@gb2@框 two\n"
      "spans lines@gb2@\n"
      "@gg85gf30.2gg0@filled box behind this line\n"
      "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\xac\xe2\x94\x80\xe2\x94\x90\n"
      "\xe2\x94\x82表\xe2\x94\x82格\xe2\x94\x82\n"
      "\xe2\x94\x9c\xe2\x94\x80\xe2\x94\xbc\xe2\x94\x80\xe2\x94\xa4\n"
      "\xe2\x94\x94\xe2\x94\x80\xe2\x94\xb4\xe2\x94\x80\xe2\x94\x98\n"
      "@ip 0 2 rmoveto 40 0 rlineto stroke@ passed through\n"
      "@ifpicture.eps@ flows in the line.\n"
      "@iw60imc@@ifpicture.eps@\n"
      "@iw0il40iml@@ifpicture.eps@\n"
      "@il0imr@@ifpicture.eps@\n"
      "@imb@@ifpicture.eps@ on the baseline\n"
      "@imt@@ifmissing.eps@ a picture that is not there\n"
      "@tk1@Kerned English, set with the font's widths.@tk0@\n"
      "@tw1@A long line set in the layout for today's reading wraps at the limit of the "
      "column, and 中文的標點符號，不會出現在行首。也不會讓開括號（留在行尾。@tw0@\n"
      "@tna1tk1@Spaces    kept    in    the    run.@tk0tna0@\n"
      "@tr1@A relaxed line that runs past the right margin and keeps going without wrapping "
      "at all, 中文也一樣不換行，一直寫到紙的外面去。@tr0@\n"
      "@tu1@@cn@Upside down page.@tu0@\n"
      "@cn@@tt1@Two columns begin here. 兩欄。\n@cn@The second column.\n"
      "@cn@@tt1ts1@Symmetric columns.\n@cn@Right column.\n"
      "@cn@@tt0tl1@Landscape 橫向。\n@gb3@Box to the bottom@gc@\n"
      "@tl0tf1@@cn@Flipped page one.@cn@Flipped page two.@tf0@\n"
      "@@ one control character printed.\n");
}

// Lines of Chinese and English for the fallback and missing-glyph cases.
std::string hello_text() {
  return big5("一乙 hello 丁七 world 乃九\n了二人兒\n");
}

// The first part of a real Traditional Chinese text (the Debian New
// Maintainers' Guide, installed by the test set-up), cut at a line end.
std::string real_slice() {
  // An empty result is passed on as it is: the golden test skips a case whose file real.txt is
  // empty, but fails one with an empty file of another name, cff.otf aside. The rows must
  // therefore keep the name real.txt.
  const std::string text = real_text_utf8();
  if (text.empty()) return "";
  // Finds the last newline at or before offset 30000; in a shorter text the search starts from its
  // end. A newline byte is never part of a longer UTF-8 character, so the cut cannot split one.
  const size_t end = text.rfind('\n', 30000);
  // The newline itself is kept: one found at offset 29950 gives 29951 bytes. With no newline in
  // reach the whole text is returned, whatever its length.
  return text.substr(0, end == std::string::npos ? text.size() : end + 1);
}

// ---- The cases ------------------------------------------------------------------

std::string sample_big5() {
  // Read afresh in each run, so an edit to the sample changes the input of every row that uses it,
  // and their kept documents may have to be remade.
  return read_source("samples/sample.txt");
}
std::string sample_utf8() {
  return read_source("samples/sample.utf8.txt");
}
std::string english_sample() {
  return read_source("samples/english.txt");
}
std::string picture() {
  return read_source("samples/picture.eps");
}
// A Maker is a plain function pointer without parameters, so the font's number has to be fixed in
// a small function like this one. A lambda fits in a row too, as long as it captures nothing.
std::string kai() {
  return golden_big5_font(0);
}
std::string ming() {
  return golden_big5_font(1);
}
std::string uni() {
  return golden_unicode_font();
}
std::string small_font() {
  return e2e_font();
}
// The glyph list comes as the inside of a JSON object, and the braces are added here. When no font
// can be built and the result is empty, the golden test skips the case, which it recognises by the
// file name cff.otf.
std::string cff() {
  return cff_font("{" + cff_test_glyphs_json() + "}");
}

// Rows copy these shared lists when golden_cases() is first called, so that call must come after
// the static objects of this file have been initialised, not from another file's static
// initialiser.
const std::vector<GoldenFile> kSampleFiles = {
    {"sample.txt", sample_big5}, {"picture.eps", picture}, {"kai.ttf", kai}, {"ming.ttf", ming}};
// modes() goes through fonts() and so also names ming as font 4, but only kai.ttf is written for
// these runs. Adding a file here changes the directory of every modes row at once.
const std::vector<GoldenFile> kModesFiles = {{"modes.txt", modes_text}, {"kai.ttf", kai}};
// Both fonts are needed because the text itself switches between 3 and 4, and the picture because
// the text includes it several times.
const std::vector<GoldenFile> kCodesFiles = {
    {"codes.txt", codes_text}, {"picture.eps", picture}, {"kai.ttf", kai}, {"ming.ttf", ming}};

// The fonts of a case: Big5 Kai as font 3, Ming as font 4, by path.
std::vector<std::string> fonts(std::vector<std::string> rest) {
  // Fonts are named without the .ttf that the file lists carry. The shared options come first and
  // the caller's follow, so fonts({"-tp", "sample.txt"}) gives -fp . -fc3 kai -fc4 ming -tp
  // sample.txt.
  std::vector<std::string> args = {"-fp", ".", "-fc3", "kai", "-fc4", "ming"};
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

std::vector<std::string> modes(std::vector<std::string> rest) {
  // The list is the function's own copy, so adding to it leaves the caller's alone. The text's
  // name goes after the options: modes({"-fr", "30"}) ends in -fr 30 modes.txt. An option and its
  // value are separate entries.
  rest.push_back("modes.txt");
  return fonts(rest);
}

}  // namespace

// A row's name is also the stem of its kept .ps, .stderr and .status files, and its test name once
// hyphens become underscores. Names must therefore be unique, also after that change, and made of
// letters, digits and hyphens. Renaming or dropping a row leaves its old files without a case,
// which the GoldenFiles test reports.
const std::vector<GoldenCase>& golden_cases() {
  // Built once, on the first call. A row without a fourth member leaves input null and its run
  // gets empty standard input. Rows may end in failure: the status is compared as well, and only
  // documents of runs with status 0 go to the interpreter check. Some rows hold bytes chosen to be
  // wrong: E4 B8 is a three-byte UTF-8 character cut short, C0 AF an overlong form, and in Big5
  // neither 20 nor 7F can follow the lead byte A4, while the last A4 has nothing after it.
  static const std::vector<GoldenCase> all = {
      // The bundled samples.
      {"sample-big5", fonts({"sample.txt"}), kSampleFiles},
      {"sample-big5-tp", fonts({"-tp", "sample.txt"}), kSampleFiles},
      {"sample-big5-unicode-font",
       {"-fp", ".", "-fc3", "uni", "-fc4", "uni", "sample.txt"},
       {{"sample.txt", sample_big5}, {"picture.eps", picture}, {"uni.ttf", uni}}},
      {"sample-utf8",
       {"-fp", ".", "-fc3", "uni", "-fc4", "ming", "sample.utf8.txt"},
       {{"sample.utf8.txt", sample_utf8},
        {"picture.eps", picture},
        {"uni.ttf", uni},
        {"ming.ttf", ming}}},
      {"sample-utf8-tp",
       {"-tp", "-fp", ".", "-fc3", "uni", "-fc4", "ming", "sample.utf8.txt"},
       {{"sample.utf8.txt", sample_utf8},
        {"picture.eps", picture},
        {"uni.ttf", uni},
        {"ming.ttf", ming}}},
      {"english",
       {"-fp", ".", "-fc3", "kai", "english.txt"},
       {{"english.txt", english_sample}, {"kai.ttf", kai}}},
      {"english-tk",
       {"-tk", "-fp", ".", "-fc3", "kai", "english.txt"},
       {{"english.txt", english_sample}, {"kai.ttf", kai}}},
      {"english-tp",
       {"-tp", "-fp", ".", "-fc3", "kai", "english.txt"},
       {{"english.txt", english_sample}, {"kai.ttf", kai}}},
      {"english-tw-tk-times",
       {"-tw", "-tk", "-fe", "6", "-fp", ".", "-fc3", "kai", "english.txt"},
       {{"english.txt", english_sample}, {"kai.ttf", kai}}},

      // A real text.
      {"real-text",
       {"-fp", ".", "-fc3", "uni", "real.txt"},
       {{"real.txt", real_slice}, {"uni.ttf", uni}}},
      {"real-text-tw-tp-heads",
       {"-tp", "-tw", "-th", "%f|%d|%p/%P", "-tb", "|- %p -|", "-fp", ".", "-fc3", "uni",
        "real.txt"},
       {{"real.txt", real_slice}, {"uni.ttf", uni}}},

      // Every mode on the same text.
      {"modes-default", modes({}), kModesFiles},
      {"modes-tk", modes({"-tk"}), kModesFiles},
      {"modes-tp", modes({"-tp"}), kModesFiles},
      {"modes-tw", modes({"-tw"}), kModesFiles},
      {"modes-tw-tk-tp", modes({"-tw", "-tk", "-tp"}), kModesFiles},
      {"modes-heads-page-total", modes({"-tw", "-th", "%f||%p/%P", "-tb", "|%d|%%"}), kModesFiles},
      {"modes-two-columns", modes({"-tt"}), kModesFiles},
      {"modes-two-columns-symmetric-tp", modes({"-tts", "-tp"}), kModesFiles},
      {"modes-landscape", modes({"-tl"}), kModesFiles},
      {"modes-landscape-tp", modes({"-tl", "-tp"}), kModesFiles},
      {"modes-upside-down", modes({"-tu"}), kModesFiles},
      {"modes-flip", modes({"-tf"}), kModesFiles},
      {"modes-flip-landscape-tp", modes({"-tf", "-tl", "-tp"}), kModesFiles},
      {"modes-outlined", modes({"-fo"}), kModesFiles},
      {"modes-outlined-tp", modes({"-fo", "-tp"}), kModesFiles},
      {"modes-bold", modes({"-fb"}), kModesFiles},
      {"modes-italic", modes({"-fi", "-fix", "40", "-fiy", "10"}), kModesFiles},
      {"modes-italic-tp", modes({"-fi", "-tp"}), kModesFiles},
      {"modes-rotated", modes({"-fr", "30"}), kModesFiles},
      {"modes-rotated-tp", modes({"-fr", "30", "-tp"}), kModesFiles},
      {"modes-colours", modes({"-kr", "50", "-kg", "20", "-kb", "80"}), kModesFiles},
      {"modes-gray-paper", modes({"-gg", "40", "-pg", "90", "-pb", "3", "-gw", "2"}), kModesFiles},
      {"modes-paper-colour-size",
       modes({"-pkr", "100", "-pkg", "90", "-pkb", "80", "-pw", "400", "-pl", "500", "-m", "20"}),
       kModesFiles},
      {"modes-grid", modes({"-tg"}), kModesFiles},
      {"modes-grid-tp", modes({"-tg", "-tp"}), kModesFiles},
      {"modes-spacing", modes({"-dz", "4", "-d", "3", "-fs", "10", "-dt", "4"}), kModesFiles},
      {"modes-sizes", modes({"-fsx", "16", "-fsy", "10", "-mt", "50", "-ml", "60"}), kModesFiles},
      {"modes-text-columns-tw", modes({"-tc", "80", "-tw"}), kModesFiles},
      {"modes-text-columns-a4-ln-tp", modes({"-tc", "60", "-pn", "a4", "-ln", "-tp"}), kModesFiles},
      {"modes-no-showpage", modes({"-us"}), kModesFiles},
      {"modes-no-showpage-tp", modes({"-us", "-tp"}), kModesFiles},
      {"modes-no-align-tk", modes({"-tna", "-tk"}), kModesFiles},
      {"modes-relaxed-warn", modes({"-tr", "-ww"}), kModesFiles},
      {"modes-warn", modes({"-ww"}), kModesFiles},
      {"modes-english-fonts", modes({"-fe", "3", "-fe3", "Helvetica,-Bold,,-Oblique,"}),
       kModesFiles},

      // The control codes.
      {"codes", fonts({"codes.txt"}), kCodesFiles},
      {"codes-tp", fonts({"-tp", "codes.txt"}), kCodesFiles},
      {"codes-other-control-character", fonts({"-cc", "#", "codes.txt"}), kCodesFiles},
      {"codes-off", fonts({"-cd", "codes.txt"}), kCodesFiles},
      {"codes-text-columns", fonts({"-tc", "70", "codes.txt"}), kCodesFiles},

      // Encodings, bad bytes, fonts of other kinds.
      {"hkscs",
       {"-eh", "-fp", ".", "-fc3", "uni", "hk.txt"},
       {{"hk.txt", [] { return std::string("\x88\x62\x88\x64 \xC6\xD9 \xA4\x40\xA4\x41\n"); }},
        {"uni.ttf", uni}}},
      {"utf8-latin1-centred",
       {"-fp", ".", "-fc3", "uni", "latin.txt"},
       {{"latin.txt",
         [] {
           // Left as UTF-8 on purpose, with no -eu in the arguments. Byte and character counts
           // differ here: the centred words are 7 characters in 12 bytes, as the accented letter
           // takes two bytes and each Chinese character three. A hex escape runs on through any
           // hex digits after it, so a letter from a to f straight after one would need the
           // literal split.
           return std::string(
               "@ieCaf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87@\n"
               "Caf\xC3\xA9 na\xC3\xAFve \xC2\xA9 \xE4\xB8\xAD\xE6\x96\x87\n");
         }},
        {"uni.ttf", uni}}},
      {"utf8-invalid",
       {"-eu", "-fp", ".", "-fc3", "uni", "bad.txt"},
       {{"bad.txt", [] { return std::string("ok \xE4\xB8 cut\n\xFF\xFE bytes \xC0\xAF\n"); }},
        {"uni.ttf", uni}}},
      {"big5-invalid-pairs",
       fonts({"bad.txt"}),
       {{"bad.txt", [] { return std::string("ab\xA4\x20 cd\xA4\x40\xA4\x7F\n\xA4"); }},
        {"kai.ttf", kai},
        {"ming.ttf", ming}}},
      {"utf8-beyond-the-bmp-tp",
       {"-tp", "-fp", ".", "-fc3", "uni", "far.txt"},
       {{"far.txt",
         [] { return std::string("\xF0\xA0\x80\x80\xF0\xA0\x80\x81 \xE4\xB8\x80\xEF\xBF\xBD\n"); }},
        {"uni.ttf", uni}}},
      {"utf8-big5-font-tp",
       {"-tp", "-fp", ".", "-fc3", "kai", "u.txt"},
       {{"u.txt",
         [] { return std::string("\xE5\x8D\x81\xE4\xB8\x80 \xE2\x94\x80\xE2\x94\x82 ok\n"); }},
        {"kai.ttf", kai}}},
      {"cff",
       {"-fp", ".", "-fc3", "cff", "c.txt"},
       {{"c.txt", [] { return std::string("\xA4\x40\xA4\x41\xA4\x42 cff\n"); }}, {"cff.otf", cff}}},
      {"cff-tp",
       {"-tp", "-fp", ".", "-fc3", "cff", "c.txt"},
       {{"c.txt", [] { return std::string("\xA4\x40\xA4\x41\xA4\x42 cff\n"); }}, {"cff.otf", cff}}},

      // Fallback fonts and characters without glyphs.
      {"missing-glyphs",
       {"-fp", ".", "-fc3", "small", "hello.txt"},
       {{"hello.txt", hello_text}, {"small.ttf", small_font}}},
      {"missing-glyphs-are-an-error",
       {"-fm", "-fp", ".", "-fc3", "small", "hello.txt"},
       {{"hello.txt", hello_text}, {"small.ttf", small_font}}},
      {"fallback",
       {"-fp", ".", "-fc3", "small", "-ff", "ming,uni", "hello.txt"},
       {{"hello.txt", hello_text},
        {"small.ttf", small_font},
        {"ming.ttf", ming},
        {"uni.ttf", uni}}},
      {"fallback-tp",
       {"-tp", "-fp", ".", "-fc3", "small", "-ff", "ming", "hello.txt"},
       {{"hello.txt", hello_text}, {"small.ttf", small_font}, {"ming.ttf", ming}}},

      // Runs that stop, and runs of several texts.
      {"stop-on-illegal-code",
       fonts({"stop.txt"}),
       {{"stop.txt", [] { return big5("一行字。\n第二行 @zz@ never set\n"); }},
        {"kai.ttf", kai},
        {"ming.ttf", ming}}},
      {"stop-on-illegal-code-tp",
       fonts({"-tp", "stop.txt"}),
       {{"stop.txt", [] { return big5("一行字。\n第二行 @zz@ never set\n"); }},
        {"kai.ttf", kai},
        {"ming.ttf", ming}}},
      {"margins-too-big",
       fonts({"-m", "400", "hello.txt"}),
       {{"hello.txt", hello_text}, {"kai.ttf", kai}, {"ming.ttf", ming}}},
      {"several-texts-and-standard-input",
       fonts({"a.txt", "-", "b.txt"}),
       {{"a.txt", [] { return big5("甲檔案\n"); }},
        {"b.txt", [] { return std::string("\xE4\xB9\x99 file b, UTF-8\n"); }},
        {"kai.ttf", kai},
        {"ming.ttf", ming}},
       [] { return big5("標準輸入 standard input\n"); }},
      {"standard-input-tp-heads",
       fonts({"-tp", "-th", "%f||%p/%P"}),
       {{"kai.ttf", kai}, {"ming.ttf", ming}},
       [] { return modes_text(); }},
  };
  return all;
}
