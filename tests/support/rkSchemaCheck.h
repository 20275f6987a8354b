#pragma once

#include <filesystem>
#include <string>

// A JSON file checked against a JSON Schema (draft 2020-12) by python3-jsonschema, run as a child
// process. POSIX only.
struct rkSchemaCheck {
    enum class Status { valid, invalid, unavailable };
    Status status = Status::unavailable;
    // Each error with the path to the value it concerns, or why no check could run.
    std::string text;
};
rkSchemaCheck rkCheckAgainstSchema(const std::filesystem::path& json, const std::filesystem::path& schema);
// The same for JSON text, written to a temporary file first.
rkSchemaCheck rkCheckTextAgainstSchema(const std::string& json, const std::filesystem::path& schema);
