#pragma once

#include <string>

// Checks the text as node_exporter's textfile collector reads it, with Prometheus's own promtool
// (Debian: prometheus); a failure shows what promtool said. Without promtool nothing is checked.
void expectPromtoolAccepts(const std::string& text);
