#pragma once

#include <string>

class rkRunRecord;

// The record of a throughput test as the page an installer hands over: one self-contained file
// (no script, font or picture from elsewhere) that opens offline in any browser and prints on A4.
// It is HTML5 written so that a strict XML reader takes it too, in UTF-8.
namespace rkReportHtml {
std::string page(const rkRunRecord& record);
// A file name to offer for the page: "throughput-report-HOST-YYYYMMDD-HHMMSS.html" (another
// test's word in place of "throughput"), the host name reduced to letters, digits, '-' and '.' so
// that the name is safe on every file system.
std::string fileName(const rkRunRecord& record, const char* test = "throughput");
// The page's style sheet, for other pages of the tool that should look the same.
const char* style();
}  // namespace rkReportHtml
