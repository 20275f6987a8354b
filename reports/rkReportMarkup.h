#pragma once

#include <string>

#include "platform/rkPlatformClock.h"
#include "runs/rkRunOutcome.h"

class rkRunRecord;

// The pieces of text the report page is made of.
namespace rkReportMarkup {

// Text from outside the program (a path, a host name, a failure's reason, mount options) made
// safe for the page, in element content and in quoted attributes alike: markup characters
// become references; every byte that does not belong to valid UTF-8, and every character a strict
// XML reader refuses or a browser would hide (C1 controls, U+FFFE, U+FFFF), becomes U+FFFD; C0
// controls and DEL become their visible symbols (U+2400 to U+2421), so that a tab or newline in
// a folder name shows as one.
std::string escaped(const std::string& text);
// The bytes in lower-case hex, two digits each.
std::string hex(const std::string& bytes);
// The number with that many decimals and a point, whatever the process's locale; a number that
// is not finite shows as 0.
std::string fixed(double value, int decimals);
// A verdict's word (already markup) in its coloured box; cls is "ok", "problem" or "neutral".
std::string badge(const char* cls, const std::string& word);
// A drive's name for the page, escaped, with its bytes in hex beside it when they are no UTF-8.
std::string driveName(const std::string& drive);
// One row of a facts table: its heading, the class of its cell and the cell's markup.
std::string row(const std::string& heading, const std::string& cls, const std::string& content);
// A local time as "2024-05-03 01:14:03".
std::string dateText(const rkPlatformClock::LocalTime& time);
// For a timed phase stopped before its end, the paragraph that says so under the verdict ("Stopped
// after 3 of 10 seconds: not proven"); empty for any other test.
std::string stoppedNote(const rkRunRecord& record);

}  // namespace rkReportMarkup
