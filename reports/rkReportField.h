#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One value of a report being read, with the path that names it ("drives[0].write.averageMBps").
// Each read asks for a kind and, for a number, the range a real run can produce; a value of any
// other kind or beyond the range throws rkReportReader::Error naming the path and the value, so
// that a damaged report is refused in one line and nothing past the reader ever sees it.
class rkReportField {
public:
    rkReportField(const nlohmann::json& value, std::string path) : value_(&value), path_(std::move(path)) {}

    // The text as JSON. Throws rkReportReader::Error for a text that is none, and for a number
    // beyond a double's range (1e400), naming the field that holds it.
    static nlohmann::json parse(const std::string& text);

    const std::string& path() const { return path_; }

    // Whether an object holds the key; throws unless the value is an object.
    bool has(const char* key) const;
    // The value of an object's key; throws unless the value is an object that holds it.
    rkReportField at(const char* key) const;
    // The entries of an array, at most `most` of them.
    std::vector<rkReportField> items(std::size_t most) const;

    // A text of at most `most` bytes.
    std::string text(std::size_t most = std::string::npos) const;
    bool flag() const;
    // A number within [lo, hi].
    double number(double lo, double hi) const;
    // A whole number within [lo, hi]: 5.5 is refused, and so is a number of any other type's
    // range, never cut or wrapped into this one.
    template <std::integral T>
    T number(T lo, T hi) const
    {
        if (value_->is_number_unsigned()) return within(value_->get<std::uint64_t>(), lo, hi);
        if (value_->is_number_integer()) return within(value_->get<std::int64_t>(), lo, hi);
        if (!value_->is_number_float()) refuse("is not a number");
        // What the reports' writer never makes of a count; taken only where it is exact.
        const double value = value_->get<double>();
        if (value < static_cast<double>(lo) || value > static_cast<double>(hi)) refuseRange(lo, hi);
        if (std::trunc(value) != value) refuse("is not a whole number");
        if (std::fabs(value) >= 9007199254740992.0) refuseRange(lo, hi);
        return within(static_cast<std::int64_t>(value), lo, hi);
    }

private:
    template <std::integral V, std::integral T>
    T within(V value, T lo, T hi) const
    {
        if (std::cmp_less(value, lo) || std::cmp_greater(value, hi)) refuseRange(lo, hi);
        return static_cast<T>(value);
    }
    template <typename T>
    [[noreturn]] void refuseRange(T lo, T hi) const
    {
        refuse("is out of range (" + shownNumber(static_cast<double>(lo)) + " to " +
               shownNumber(static_cast<double>(hi)) + ")");
    }
    static std::string shownNumber(double value);
    [[noreturn]] void refuse(const std::string& why) const;

    const nlohmann::json* value_;
    std::string path_;
};
