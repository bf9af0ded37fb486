// Builtins of the report language: dates and date formats.
#include "interp/builtins.h"

namespace bi {

KL_NOT_BUILT(__date)
KL_NOT_BUILT(__dateformat)
KL_NOT_BUILT(__dayformat)
KL_NOT_BUILT(__extractdate)
KL_NOT_BUILT(__gettoday)
KL_NOT_BUILT(__monthformat)
KL_NOT_BUILT(__stddate)
KL_NOT_BUILT(__year)

}  // namespace bi
