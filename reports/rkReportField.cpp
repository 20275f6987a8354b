/*
 * Turns report text into JSON and reads checked values from it, each failure here leaving as an
 * rkReportReader::Error that names the place. A caller parses first, wraps the root in a field,
 * and walks down with at and items, which extend the path as they go; text, flag and number then
 * check the kind before the limit. Fields only point into the parsed document, so it must outlive
 * them.
 */
#include "reports/rkReportField.h"

#include <cctype>
#include <cstdio>

#include "reports/rkReportReader.h"

namespace {

// Enough of a value to recognise it in one line: a damaged file may hold a text of megabytes.
constexpr std::size_t kShownLength = 40;
// Checked after each level is added, so a deeply nested file stops the walk early instead of
// building a huge path.
constexpr std::size_t kLongestPath = 200;

// Containers are never dumped, only marked as empty or not. Dumping as ASCII means the cut cannot
// split a UTF-8 character, and the replace handler keeps dump from throwing on bytes that are not
// UTF-8.
std::string shown(const nlohmann::json& value)
{
    if (value.is_object()) return value.empty() ? "{}" : "{...}";
    if (value.is_array()) return value.empty() ? "[]" : "[...]";
    std::string text = value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    if (text.size() > kShownLength) text = text.substr(0, kShownLength) + "...";
    return text;
}

// Follows a parse to the value it failed at: the path of the key or entry being read.
class PathOfFailure : public nlohmann::json_sax<nlohmann::json> {
public:
    using json = nlohmann::json;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(json::number_integer_t) override { return value(); }
    bool number_unsigned(json::number_unsigned_t) override { return value(); }
    bool number_float(json::number_float_t, const json::string_t&) override { return value(); }
    bool string(json::string_t&) override { return value(); }
    bool binary(json::binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(json::string_t& key) override
    {
        levels_.back().key = key;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string& token, const json::exception& e) override
    {
        // The levels still stand as they were at the failure, so the path must be taken now;
        // returning false ends the parse.
        failedToken_ = token;
        failedId_ = e.id;
        failedPath_ = path();
        return false;
    }

    std::string failedToken_, failedPath_;
    int failedId_ = 0;

private:
    // For an array, index counts the finished entries and so is the position of the one being
    // read; for an object, key is the last key met. In {"drives":[{"a":1e400}]} the three levels
    // give "drives[0].a".
    struct Level {
        bool array;
        std::size_t index = 0;
        std::string key{};
    };

    // Keys are the file's own, whatever they hold: one that is no plain name is shown quoted and
    // escaped, and a path deeper or longer than a report's is cut, to keep the line one short line.
    std::string path() const
    {
        std::string text;
        for (const Level& level : levels_) {
            if (level.array)
                text += "[" + std::to_string(level.index) + "]";
            else if (plainName(level.key))
                text += (text.empty() ? "" : ".") + level.key;
            else
                text += "[" + json(level.key).dump(-1, ' ', true, json::error_handler_t::replace) + "]";
            if (text.size() > kLongestPath) return text.substr(0, kLongestPath) + "...";
        }
        return text;
    }
    static bool plainName(const std::string& key)
    {
        // The cast below is needed because isalnum is undefined for negative char values.
        if (key.empty() || key.size() > kShownLength) return false;
        for (const char c : key)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
        return true;
    }
    bool value()
    {
        // A root value has no level around it, hence the check for empty.
        if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
        return true;
    }
    bool open(bool array)
    {
        levels_.push_back({array});
        return true;
    }
    bool close()
    {
        levels_.pop_back();
        // A closed container is itself one finished entry of the array around it.
        return value();
    }

    std::vector<Level> levels_;
};

}  // namespace

nlohmann::json rkReportField::parse(const std::string& text)
{
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Only a failed text is parsed a second time, with a handler that tracks the path.
        PathOfFailure failure;
        nlohmann::json::sax_parse(text, &failure);
        // A number past a double's range (1e400, or an integer of hundreds of digits) is JSON
        // that no report holds; every other failure is text that is no JSON.
        if (failure.failedId_ == 406) {
            std::string token = failure.failedToken_;
            if (token.size() > kShownLength) token = token.substr(0, kShownLength) + "...";
            throw rkReportReader::Error((failure.failedPath_.empty() ? "the report" : failure.failedPath_) + ": " +
                                        token + " is out of range");
        }
        throw rkReportReader::Error(std::string("not JSON: ") + e.what());
    }
}

bool rkReportField::has(const char* key) const
{
    if (!value_->is_object()) refuse("is not an object");
    return value_->contains(key);
}

rkReportField rkReportField::at(const char* key) const
{
    // Built before the lookup, so that a missing key is reported under its own full path.
    const std::string path = path_.empty() ? std::string(key) : path_ + "." + key;
    if (!has(key)) throw rkReportReader::Error(path + ": missing");
    return {value_->at(key), path};
}

std::vector<rkReportField> rkReportField::items(std::size_t most) const
{
    if (!value_->is_array()) refuse("is not an array");
    // Checked before anything is reserved, so an oversized array costs no memory here.
    if (value_->size() > most)
        throw rkReportReader::Error(path_ + ": " + std::to_string(value_->size()) + " entries, more than the " +
                                    std::to_string(most) + " a run can make");
    std::vector<rkReportField> entries;
    entries.reserve(value_->size());
    for (std::size_t i = 0; i < value_->size(); ++i)
        entries.emplace_back((*value_)[i], path_ + "[" + std::to_string(i) + "]");
    return entries;
}

std::string rkReportField::text(std::size_t most) const
{
    if (!value_->is_string()) refuse("is not a string");
    // The limit counts bytes, not characters.
    if (value_->get_ref<const std::string&>().size() > most)
        refuse("is longer than " + std::to_string(most) + " bytes");
    return value_->get<std::string>();
}

bool rkReportField::flag() const
{
    if (!value_->is_boolean()) refuse("is not true or false");
    return value_->get<bool>();
}

double rkReportField::number(double lo, double hi) const
{
    if (!value_->is_number()) refuse("is not a number");
    const double value = value_->get<double>();
    // Written as a negation so that a NaN, which fails both comparisons, is refused too.
    if (!(value >= lo && value <= hi)) refuseRange(lo, hi);
    return value;
}

std::string rkReportField::shownNumber(double value)
{
    char text[32];
    // Fifteen digits with sign, point and exponent need at most 22 characters, so 32 is enough.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

void rkReportField::refuse(const std::string& why) const
{
    // An empty path means the root. A value of -1 read at "a" with limits 0 and 100 gives "a: -1
    // is out of range (0 to 100)".
    throw rkReportReader::Error((path_.empty() ? std::string("the report") : path_) + ": " + shown(*value_) + " " +
                                why);
}
