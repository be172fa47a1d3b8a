#ifndef UTILITIES_UTILITIES_H_
#define UTILITIES_UTILITIES_H_

// Everything the utilities library offers: heading output for the console,
// token splitting and number formatting.
#include "utilities/heading.h"  // IWYU pragma: export
#include "utilities/text.h"     // IWYU pragma: export

#endif  // UTILITIES_UTILITIES_H_
