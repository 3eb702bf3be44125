// The file's objects, object streams and cross-reference stream, as qpdf
// reads them back.
#include "pdf/objects.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/sink.h"

namespace {

struct Output {
  int status = -1;
  std::string text;
};

Output run(const std::string& command) {
  Output o;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return o;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.text.append(buf, n);
  const int status = pclose(p);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// A document of `pages` empty pages whose objects are numbered as the
// writer numbers them, written through a sink into a string.
std::string document(int pages, unsigned workers) {
  std::string bytes;
  Sink sink;
  sink.capture = &bytes;
  PdfFile f(sink, workers);
  pdf_raw(f, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  const uint32_t root_pages = pdf_reserve(f);
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    const uint32_t content = pdf_reserve(f);
    const std::string text = "0 0 1 rg 10 10 " + std::to_string(i % 500) + " 20 re f\n";
    pdf_stream(f, content, "", text, i % 3 == 0 ? 0 : kFlateContent);
    const uint32_t page = pdf_reserve(f);
    pdf_object(f, page,
               "<</Type /Page /Parent " + std::to_string(root_pages) +
                   " 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(content) + " 0 R>>");
    kids += std::to_string(page) + " 0 R ";
  }
  pdf_object(f, root_pages,
             "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + ">>");
  const uint32_t catalog = pdf_reserve(f);
  pdf_object(f, catalog, "<</Type /Catalog /Pages " + std::to_string(root_pages) + " 0 R>>");
  const uint32_t info = pdf_reserve(f);
  pdf_object(f, info, "<</Title (t) /Producer (KIVO 1.30)>>");
  pdf_finish(f, catalog, info);
  out_flush(sink);
  return bytes;
}

TEST(PdfFile, QpdfReadsEveryObjectBack) {
  // A directory of this run's own (tests of other builds may run at the
  // same time).
  std::string name = (std::filesystem::temp_directory_path() / "kivo_objects_XXXXXX").string();
  ASSERT_NE(::mkdtemp(name.data()), nullptr);
  const std::filesystem::path dir = name;
  // One page, and enough pages for several object streams and offsets past
  // 16 MB (a wider field).
  for (int pages : {1, 450, 40000}) {
    const std::string bytes = document(pages, 4);
    const std::string path = (dir / ("d" + std::to_string(pages) + ".pdf")).string();
    std::ofstream(path, std::ios::binary) << bytes;
    const Output check = run("qpdf --check " + path);
    EXPECT_EQ(check.status, 0) << check.text;
    EXPECT_EQ(check.text.find("WARNING"), std::string::npos) << check.text;
    const Output count = run("qpdf --show-npages " + path);
    EXPECT_EQ(count.text, std::to_string(pages) + "\n");
    // Compressed by the file's own thread or by workers, in whatever order
    // they finish: the same bytes.
    EXPECT_EQ(bytes, document(pages, 0)) << "the same objects give the same bytes";
    EXPECT_EQ(bytes, document(pages, 7));
  }
  std::filesystem::remove_all(dir);
}

// Streams too short to gain from compression are written as they are,
// longer ones compressed; qpdf reads either back to the same bytes.
TEST(PdfFile, ShortStreamsAreWrittenAsTheyAre) {
  struct Case {
    size_t size;
    int level;
    bool flated;
  };
  const Case cases[] = {
      {0, kFlateContent, false},
      {22, kFlateContent, false},
      {kFlateLeast - 1, kFlateFont, false},
      {kFlateLeast, kFlateContent, true},
      {5000, kFlateContent, true},
      {5000, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes at level " + std::to_string(c.level));
    std::string data;
    for (size_t i = 0; i < c.size; ++i) data += "q 0 0 0 rg Q\n"[i % 13];
    std::string bytes;
    Sink sink;
    sink.capture = &bytes;
    PdfFile f(sink, 2);
    pdf_raw(f, "%PDF-1.7\n");
    const uint32_t pages = pdf_reserve(f), content = pdf_reserve(f), page = pdf_reserve(f);
    pdf_stream(f, content, "", data, c.level);
    pdf_object(f, page,
               "<</Type /Page /Parent " + std::to_string(pages) +
                   " 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(content) + " 0 R>>");
    pdf_object(f, pages, "<</Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1>>");
    const uint32_t catalog = pdf_reserve(f);
    pdf_object(f, catalog, "<</Type /Catalog /Pages " + std::to_string(pages) + " 0 R>>");
    const uint32_t info = pdf_reserve(f);
    pdf_object(f, info, "<</Producer (KIVO)>>");
    pdf_finish(f, catalog, info);
    out_flush(sink);
    const std::string head = std::to_string(content) + " 0 obj\n<</Length ";
    const size_t at = bytes.find(head);
    ASSERT_NE(at, std::string::npos);
    const std::string dict = bytes.substr(at, bytes.find(">>", at) - at);
    EXPECT_EQ(dict.find("/FlateDecode") != std::string::npos, c.flated) << dict;
    if (!c.flated) {
      EXPECT_EQ(dict, head + std::to_string(c.size));
    }

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kivo_objects_test." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "short.pdf").string();
    std::ofstream(path, std::ios::binary) << bytes;
    const Output check = run("qpdf --check " + path);
    EXPECT_EQ(check.status, 0) << check.text;
    EXPECT_EQ(check.text.find("WARNING"), std::string::npos) << check.text;
    const Output back =
        run("qpdf --show-object=" + std::to_string(content) + " --filtered-stream-data " + path);
    EXPECT_EQ(back.text, data);
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
