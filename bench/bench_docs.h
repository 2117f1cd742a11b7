// Documents for the benchmarks, generated to a size.
#pragma once

#include <string>

// A catalogue shaped as the bundled example (its kinds open every chunk) of about Bytes bytes of
// text: categories and then items, each item a chunk of a dozen fields with a nested stats chunk.
std::string kvx_BenchCatalogueText(long long Bytes);
