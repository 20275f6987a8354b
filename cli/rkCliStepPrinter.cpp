/*
 * Forwards each line to the console unchanged; for progress it hands over the texts before and
 * after, so the comparison happens there.
 */
#include "cli/rkCliStepPrinter.h"

#include "cli/rkCliConsole.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliLines.h"

std::string rkCliStepPrinter::shown(const std::string& name) const
{
    return rkCliEscaped(name);
}

void rkCliStepPrinter::line(const std::string& text)
{
    console_.line(text);
}

void rkCliStepPrinter::progress(const rkValidationLines& before, const rkValidationLines& after)
{
    rkCliPrintChangedLines(console_, before.text, after.text);
}
