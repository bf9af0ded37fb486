// Builtins of the report language: sets of persons and their GEDCOM output.
#include "interp/builtins.h"

namespace bi {

KL_NOT_BUILT(__addtoset)
KL_NOT_BUILT(__ancestorset)
KL_NOT_BUILT(__childset)
KL_NOT_BUILT(__deletefromset)
KL_NOT_BUILT(__descendentset)
KL_NOT_BUILT(__difference)
KL_NOT_BUILT(__gengedcom)
KL_NOT_BUILT(__genindiset)
KL_NOT_BUILT(__indiset)
KL_NOT_BUILT(__intersect)
KL_NOT_BUILT(__keysort)
KL_NOT_BUILT(__lengthset)
KL_NOT_BUILT(__namesort)
KL_NOT_BUILT(__parentset)
KL_NOT_BUILT(__siblingset)
KL_NOT_BUILT(__spouseset)
KL_NOT_BUILT(__union)
KL_NOT_BUILT(__uniqueset)
KL_NOT_BUILT(__valuesort)

}  // namespace bi
