#pragma once

#include <string>

// printf semantics for the product's texts and names: their exact output ("%.3d" printing -001,
// "%.4d" padding) is part of the product.
std::string rkFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
