// The cases of the golden documents (golden_test.cc): whole runs of kivo
// over every mode and feature that writes something of its own, with
// fonts the tests build. The PDF tests run the same cases to PDF.
#pragma once

#include <string>
#include <vector>

// What a file of a case holds: made when the case runs.
using Maker = std::string (*)();

struct GoldenFile {
  const char* name;
  Maker make;
};

struct GoldenCase {
  const char* name;
  std::vector<std::string> args;  // after "kivo"
  std::vector<GoldenFile> files;
  Maker input = nullptr;  // standard input, when the case has one
};

const std::vector<GoldenCase>& golden_cases();

// Every run of a case is made at this time (-tp's %%CreationDate, the
// headers' %d, the PDF's CreationDate).
constexpr const char* kGoldenEpoch = "SOURCE_DATE_EPOCH=1700000000";
