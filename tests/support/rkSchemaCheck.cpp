/*
 * Checks a JSON file against a schema by running a short Python script in a child process, and
 * turns its exit code and output into a status with text. JSON held in memory is first written to
 * a temporary folder and then takes the same path.
 */
#include "support/rkSchemaCheck.h"

#include "support/rkTestFolder.h"
#include "support/rkTestProcess.h"
#include "support/rkTestTool.h"

namespace {

// Exit 0 valid, 1 invalid (an error a line), 3 jsonschema missing; the schema itself is checked
// too, so that a broken schema never passes everything.
const char* const kScript = R"(import json, sys
try:
    import jsonschema
except ImportError:
    sys.exit(3)
schema = json.load(open(sys.argv[1], encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
errors = list(validator.iter_errors(json.load(open(sys.argv[2], encoding="utf-8"))))
for e in errors:
    print("/".join(str(p) for p in e.absolute_path) + ": " + e.message[:400])
sys.exit(1 if errors else 0)
)";

}  // namespace

rkSchemaCheck rkCheckAgainstSchema(const std::filesystem::path& json, const std::filesystem::path& schema)
{
    const std::string python = findSystemTool("python3");
    if (python.empty()) return {rkSchemaCheck::Status::unavailable, "python3 is not installed"};
    // After -c the script sees the schema as argument 1 and the JSON as argument 2, so this order
    // must match it.
    rkTestProcess process({python, "-c", kScript, schema.string(), json.string()});
    const int code = process.wait();
    if (code == 0) return {rkSchemaCheck::Status::valid, ""};
    if (code == 3) return {rkSchemaCheck::Status::unavailable, "python3-jsonschema is not installed"};
    // Any other code lands here. A broken schema or unreadable JSON ends the script with a
    // traceback on the error stream, hence both outputs.
    return {rkSchemaCheck::Status::invalid, process.out() + process.err()};
}

rkSchemaCheck rkCheckTextAgainstSchema(const std::string& json, const std::filesystem::path& schema)
{
    // Stays in scope until the check has returned, as the child opens the file by its path.
    rkTestFolder folder;
    const auto file = folder.path() / "report.json";
    writeWholeFile(file, json);
    return rkCheckAgainstSchema(file, schema);
}
